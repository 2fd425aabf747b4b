; Writes the default settings that the user does not have yet: the generated list
; (scripts/reg_to_nsis.py) sets $R1 (key below HKCU), $R2 (name) and $R5 (data) and calls one
; function per value. A value already present stays whatever its type, so a reinstall never
; undoes what the user set in the window.

Var DefaultsFailed

; $R0 = 1 when HKCU\$R1 has a value named $R2 (registry names ignore letter case, as StrCmp does).
Function ValuePresent
  Push $R3
  Push $R4
  StrCpy $R0 0
  StrCpy $R3 0
  loop:
    ClearErrors
    EnumRegValue $R4 HKCU $R1 $R3
    IfErrors done
    StrCmp $R4 "" done
    StrCmp $R4 $R2 0 next
    StrCpy $R0 1
    Goto done
  next:
    IntOp $R3 $R3 + 1
    Goto loop
  done:
  Pop $R4
  Pop $R3
FunctionEnd

!macro DefaultWriter NAME WRITE
  Function ${NAME}
    Call ValuePresent
    ${If} $R0 == 0
      ClearErrors
      ${WRITE} HKCU $R1 $R2 $R5
      ${If} ${Errors}
        DetailPrint "Could not write the default HKCU\$R1\$R2"
        StrCpy $DefaultsFailed 1
      ${EndIf}
    ${EndIf}
  FunctionEnd
!macroend
!insertmacro DefaultWriter DefaultString WriteRegStr
!insertmacro DefaultWriter DefaultExpandString WriteRegExpandStr
!insertmacro DefaultWriter DefaultDWORD WriteRegDWORD

; Every value of the generated list; tells the user when one could not be written.
!macro ImportDefaults LIST
  StrCpy $DefaultsFailed 0
  !include "${LIST}"
  ${If} $DefaultsFailed == 1
    MessageBox MB_OK|MB_ICONEXCLAMATION "Some default settings could not be written to \
      HKCU\Software\Vantrell\Orbitrove (see the details)." /SD IDOK
    SetErrorLevel 2
  ${EndIf}
!macroend
