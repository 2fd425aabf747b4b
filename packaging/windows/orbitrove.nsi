; Orbitrove's per-user installer for 64-bit Windows: no administrator rights, the program in
; %LOCALAPPDATA%\Programs\Orbitrove, two Start-menu shortcuts, an uninstaller listed in
; Apps & features. /S installs (and uninstalls) without a window.
;
; makensis -DVERSION=<version> -DPROGRAM=<orbitrove-update.exe> -DOUTFILE=<setup.exe> orbitrove.nsi
Unicode true
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!ifndef VERSION | PROGRAM | OUTFILE
  !error "VERSION, PROGRAM and OUTFILE must be defined"
!endif

!define PRODUCT "Orbitrove"
!define PUBLISHER "Vantrell"
; Per user: HKCU, so neither the install nor the uninstall needs rights over the machine.
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Orbitrove"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Orbitrove"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"

!include "MUI2.nsh"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
  SetShellVarContext current
FunctionEnd

Function un.onInit
  SetShellVarContext current
FunctionEnd

; A console program started from the Start menu: its window stays until a key is pressed, so
; its lines can be read.
!macro ConsoleShortcut NAME ARGUMENTS
  CreateShortcut "$SMPROGRAMS\Orbitrove\${NAME}.lnk" "$SYSDIR\cmd.exe" \
    '/c ""$INSTDIR\orbitrove-update.exe" ${ARGUMENTS} & pause"' "$INSTDIR\orbitrove-update.exe" 0
!macroend

Section "Orbitrove"
  SetOutPath "$INSTDIR"
  File "/oname=orbitrove-update.exe" "${PROGRAM}"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateDirectory "$SMPROGRAMS\Orbitrove"
  !insertmacro ConsoleShortcut "Update SkyMap Pro catalogues now" ""
  !insertmacro ConsoleShortcut "Orbitrove catalogue status" "--status"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\orbitrove-update.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Removes the program and its shortcuts; the settings (HKCU\Software\Vantrell\Orbitrove) and
; the catalogues stay, so a later install carries on where this one stopped.
Section "Uninstall"
  Delete "$SMPROGRAMS\Orbitrove\Update SkyMap Pro catalogues now.lnk"
  Delete "$SMPROGRAMS\Orbitrove\Orbitrove catalogue status.lnk"
  RMDir "$SMPROGRAMS\Orbitrove"
  Delete "$INSTDIR\orbitrove-update.exe"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
