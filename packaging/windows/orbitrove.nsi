; Orbitrove's per-user installer for 64-bit Windows: no administrator rights, the program in
; %LOCALAPPDATA%\Programs\Orbitrove, two Start-menu shortcuts, the default settings (never over
; the user's own), the catalogue folder, the scheduled update and an uninstaller listed in
; Apps & features. /S installs (and uninstalls) without a window, with every default.
;
; makensis -DVERSION=<version> -DPROGRAM=<orbitrove-update.exe> -DDEFAULTS=<defaults.nsh> \
;          -DOUTFILE=<setup.exe> orbitrove.nsi
; DEFAULTS is scripts/reg_to_nsis.py's output for data/orbitrove-defaults.reg.
Unicode true
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!ifndef VERSION | PROGRAM | DEFAULTS | OUTFILE
  !error "VERSION, PROGRAM, DEFAULTS and OUTFILE must be defined"
!endif

!define PRODUCT "Orbitrove"
!define PUBLISHER "Vantrell"
; Per user: HKCU, so neither the install nor the uninstall needs rights over the machine.
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Orbitrove"
; Where the window's Download Path panel keeps the catalogue folder.
!define PATH_KEY "Software\Vantrell\Orbitrove\Path"
!define PATH_VALUE "setpath"
!define SKYMAP_APP_PATHS "Software\Microsoft\Windows\CurrentVersion\App Paths\SkyMap32.exe"
!define TIMER_INTERVAL "6h"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Orbitrove"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "defaults.nsh"

Var CatalogueDir

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_COMPONENTS
!define MUI_PAGE_HEADER_TEXT "Catalogue folder"
!define MUI_PAGE_HEADER_SUBTEXT "Where the catalogues are downloaded."
!define MUI_DIRECTORYPAGE_TEXT_TOP "Orbitrove downloads the catalogues into this folder. \
  SkyMap Pro's Data folder is chosen when SkyMap Pro is installed."
!define MUI_DIRECTORYPAGE_TEXT_DESTINATION "Catalogue folder"
!define MUI_DIRECTORYPAGE_VARIABLE $CatalogueDir
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; $R0 = SkyMap Pro's Data folder when its App Paths entry names a program beside an existing Data
; folder, else "". The path is taken as stored, as the window takes it. SkyMap Pro is a 32-bit
; program, so its entry may be in either registry view.
Function SkymapDataFolder
  StrCpy $R0 ""
  SetRegView 64
  ReadRegStr $R1 HKLM "${SKYMAP_APP_PATHS}" ""
  SetRegView 32
  ${If} $R1 == ""
    ReadRegStr $R1 HKLM "${SKYMAP_APP_PATHS}" ""
  ${EndIf}
  SetRegView default
  ${If} $R1 != ""
    ${GetParent} $R1 $R1
    ${If} ${FileExists} "$R1\Data\*.*"
      StrCpy $R0 "$R1\Data"
    ${EndIf}
  ${EndIf}
FunctionEnd

; The folder stored by an earlier install or by the window, else SkyMap Pro's Data folder, else
; Documents\Orbitrove. Chosen here so that /S gets it too.
Function .onInit
  SetShellVarContext current
  ReadRegStr $CatalogueDir HKCU "${PATH_KEY}" "${PATH_VALUE}"
  ${If} $CatalogueDir == ""
    Call SkymapDataFolder
    StrCpy $CatalogueDir $R0
  ${EndIf}
  ${If} $CatalogueDir == ""
    StrCpy $CatalogueDir "$DOCUMENTS\Orbitrove"
  ${EndIf}
FunctionEnd

Function un.onInit
  SetShellVarContext current
FunctionEnd

; A console program started from the Start menu: its window stays until a key is pressed, so
; its lines can be read, and then closes (cmd /c, not /k, leaves no shell behind).
!macro ConsoleShortcut NAME ARGUMENTS
  CreateShortcut "$SMPROGRAMS\Orbitrove\${NAME}.lnk" "$SYSDIR\cmd.exe" \
    '/c ""$INSTDIR\orbitrove-update.exe"${ARGUMENTS} & pause"' "$INSTDIR\orbitrove-update.exe" 0
!macroend

Section "-Orbitrove"
  SetOutPath "$INSTDIR"
  File "/oname=orbitrove-update.exe" "${PROGRAM}"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateDirectory "$SMPROGRAMS\Orbitrove"
  !insertmacro ConsoleShortcut "Update SkyMap Pro catalogues now" ""
  !insertmacro ConsoleShortcut "Orbitrove catalogue status" " --status"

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

Section "-Settings"
  !insertmacro ImportDefaults "${DEFAULTS}"

  ClearErrors
  CreateDirectory "$CatalogueDir"
  ${IfNot} ${FileExists} "$CatalogueDir\*.*"
    MessageBox MB_OK|MB_ICONEXCLAMATION "The catalogue folder $CatalogueDir could not be created." /SD IDOK
    SetErrorLevel 2
  ${EndIf}
  ClearErrors
  WriteRegStr HKCU "${PATH_KEY}" "${PATH_VALUE}" "$CatalogueDir"
  ${If} ${Errors}
    MessageBox MB_OK|MB_ICONEXCLAMATION "The catalogue folder could not be stored in HKCU\${PATH_KEY}." /SD IDOK
    SetErrorLevel 2
  ${EndIf}
SectionEnd

; Only the install path goes into the command line; the program makes the task itself.
Section "Check for new catalogues every 6 hours" SecTimer
  ClearErrors
  ExecWait '"$INSTDIR\orbitrove-update.exe" --install-timer ${TIMER_INTERVAL}' $0
  ${If} ${Errors}
  ${OrIf} $0 != 0
    DetailPrint "orbitrove-update.exe --install-timer ${TIMER_INTERVAL} failed (exit code $0)"
    MessageBox MB_OK|MB_ICONEXCLAMATION "The scheduled update could not be created \
      (orbitrove-update.exe --install-timer ${TIMER_INTERVAL} ended with $0). \
      Run it from a console to see why." /SD IDOK
    SetErrorLevel 2
  ${EndIf}
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecTimer} "A scheduled task runs orbitrove-update every 6 hours \
    to fetch the catalogues that have changed."
!insertmacro MUI_FUNCTION_DESCRIPTION_END

; Removes the scheduled task first (while the program is still there to do it), then the program
; and its shortcuts; the settings (HKCU\Software\Vantrell\Orbitrove) and the catalogues stay, so a
; later install carries on where this one stopped.
Section "Uninstall"
  ClearErrors
  ExecWait '"$INSTDIR\orbitrove-update.exe" --remove-timer' $0
  ${If} ${Errors}
  ${OrIf} $0 != 0
    DetailPrint "orbitrove-update.exe --remove-timer failed (exit code $0)"
    MessageBox MB_OK|MB_ICONEXCLAMATION "The scheduled update could not be removed \
      (orbitrove-update.exe --remove-timer ended with $0); remove the task in Task Scheduler." /SD IDOK
  ${EndIf}

  Delete "$SMPROGRAMS\Orbitrove\Update SkyMap Pro catalogues now.lnk"
  Delete "$SMPROGRAMS\Orbitrove\Orbitrove catalogue status.lnk"
  RMDir "$SMPROGRAMS\Orbitrove"
  Delete "$INSTDIR\orbitrove-update.exe"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
