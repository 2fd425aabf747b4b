; Orbitrove's per-user installer for 64-bit Windows: no administrator rights, the applet and the
; updater in %LOCALAPPDATA%\Programs\Orbitrove, their Start-menu shortcuts (the applet's first), the default settings (never over
; the user's own), the catalogue folder, the scheduled update and an uninstaller listed in
; Apps & features. /S installs (and uninstalls) without a window, with every default.
;
; makensis -DVERSION=<version> -DAPPLET=<orbitrove.exe> -DPROGRAM=<orbitrove-update.exe> \
;          -DDEFAULTS=<defaults.nsh> -DOUTFILE=<setup.exe> [-DWINDOWLESS=<orbitrove-updatew.exe>] \
;          orbitrove.nsi
; DEFAULTS is scripts/reg_to_nsis.py's output for data/orbitrove-defaults.reg. WINDOWLESS is the
; same program without a console, which the scheduled task starts (the program picks it itself
; when it is beside it).
Unicode true
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!ifndef VERSION | APPLET | PROGRAM | DEFAULTS | OUTFILE
  !error "VERSION, APPLET, PROGRAM, DEFAULTS and OUTFILE must be defined"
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
!define HOMEPAGE "https://vantrell.com/orbitrove/"
; How long the uninstaller waits for a running update before it asks (or, with /S, gives up).
!define RUN_WAIT_SECONDS 300

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
BrandingText "${PRODUCT} ${VERSION}"
InstallDir "$LOCALAPPDATA\Programs\Orbitrove"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "WinMessages.nsh"
!include "defaults.nsh"

Var CatalogueDir
Var SkymapFound  ; 1 when the catalogue folder was SkyMap Pro's or stored before
Var RunLock      ; the uninstaller's hold on the run lock, so that no run starts while it removes
Var Unremoved    ; what the uninstaller could not remove, one name a line

; makensis works in this folder: the icon and the README are beside this script.
!define MUI_ICON "orbitrove.ico"
!define MUI_UNICON "orbitrove.ico"
!define MUI_ABORTWARNING
!define MUI_ABORTWARNING_TEXT "Stop installing Orbitrove? Nothing has been changed yet."
!define MUI_UNABORTWARNING
!define MUI_COMPONENTSPAGE_SMALLDESC

!define MUI_WELCOMEPAGE_TEXT "This installs Orbitrove ${VERSION}, which keeps SkyMap Pro's comet, \
  satellite and asteroid catalogues up to date.$\r$\n$\r$\n\
  It installs for you alone and needs no administrator rights. A scheduled task checks for new \
  catalogues every 6 hours, without a window, and shows a notification only when a catalogue \
  cannot be updated, or can be again.$\r$\n$\r$\nClick Next to continue."
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
; One component: its description is shown in full beside it, without pointing at it first.
!define MUI_COMPONENTSPAGE_TEXT_TOP "Choose whether Orbitrove checks for new catalogues by itself."
!define TIMER_DESCRIPTION "A Task Scheduler task fetches the catalogues that changed, \
  every 6 hours, without a window."
!define MUI_COMPONENTSPAGE_TEXT_DESCRIPTION_INFO "${TIMER_DESCRIPTION}"
!define MUI_PAGE_CUSTOMFUNCTION_SHOW ComponentsShow
!insertmacro MUI_PAGE_COMPONENTS
!define MUI_PAGE_HEADER_TEXT "Catalogue folder"
!define MUI_PAGE_HEADER_SUBTEXT "Where the catalogues are downloaded."
!define MUI_DIRECTORYPAGE_TEXT_TOP "Orbitrove downloads the catalogues into this folder. \
  SkyMap Pro's Data folder is chosen when SkyMap Pro is installed."
!define MUI_DIRECTORYPAGE_TEXT_DESTINATION "Catalogue folder"
!define MUI_DIRECTORYPAGE_VARIABLE $CatalogueDir
!define MUI_PAGE_CUSTOMFUNCTION_SHOW CatalogueFolderShow
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT "Orbitrove is installed. The catalogues go to $CatalogueDir; \
  the Start menu has its shortcuts."
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Update the catalogues now"
!define MUI_FINISHPAGE_RUN_FUNCTION UpdateNow
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\README.txt"
!define MUI_FINISHPAGE_SHOWREADME_TEXT "Show the README"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!define MUI_FINISHPAGE_TITLE "Orbitrove is uninstalled"
!define MUI_FINISHPAGE_TEXT "The program, its shortcuts and its scheduled task are removed.$\r$\n$\r$\n\
  Kept, for a later install: your settings (HKEY_CURRENT_USER\Software\Vantrell\Orbitrove), \
  the catalogues in $CatalogueDir, and the updater's log in $LOCALAPPDATA\Orbitrove. \
  Delete them yourself if you no longer want them."
!insertmacro MUI_UNPAGE_FINISH
!insertmacro MUI_LANGUAGE "English"

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "${PRODUCT} ${VERSION} setup"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "${PUBLISHER}"

; $R0 = SkyMap Pro's Data folder when its App Paths entry names a program beside an existing Data
; folder, else "". The path is taken as stored, as the window takes it. SkyMap Pro is a 32-bit
; program, so its entry may be in either registry view.
Function SkymapDataFolder
  StrCpy $R0 ""
  ; SkyMap32.exe's own installer is 32-bit and writes the 32-bit view: that one first, as the
  ; programs read it.
  SetRegView 32
  ReadRegStr $R1 HKLM "${SKYMAP_APP_PATHS}" ""
  SetRegView 64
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
  StrCpy $SkymapFound 1
  ${If} $CatalogueDir == ""
    StrCpy $SkymapFound 0
    StrCpy $CatalogueDir "$DOCUMENTS\Orbitrove"
  ${EndIf}
FunctionEnd

; The description is shown as written, not greyed as a hint to point at the component.
Function ComponentsShow
  EnableWindow $mui.ComponentsPage.DescriptionText 1
FunctionEnd

; The catalogue folder page: says when SkyMap Pro was not found, and shows no "Space required",
; which would be the program's size and not the catalogues'.
Function CatalogueFolderShow
  FindWindow $0 "#32770" "" $HWNDPARENT
  ${If} $SkymapFound == 0
    GetDlgItem $1 $0 1006
    IntFmt $2 "%c" 0x2014  ; an em dash: the script itself stays ASCII
    SendMessage $1 ${WM_SETTEXT} 0 "STR:SkyMap Pro was not found; the catalogues go to $CatalogueDir \
      $2 choose SkyMap Pro's Data folder if it is installed elsewhere."
  ${EndIf}
  GetDlgItem $1 $0 1023
  ShowWindow $1 ${SW_HIDE}
FunctionEnd

; The finish page's "Update the catalogues now": the updater in a console window of its own,
; which shows each catalogue's progress and outcome and waits for a key before it closes; then
; the outcome in words.
Function UpdateNow
  ClearErrors
  ExecWait '"$INSTDIR\orbitrove-update.exe"' $0
  ${If} ${Errors}
    MessageBox MB_OK|MB_ICONEXCLAMATION "orbitrove-update.exe could not be started."
  ${ElseIf} $0 == 0
    MessageBox MB_OK|MB_ICONINFORMATION "The catalogues are up to date in $CatalogueDir."
  ${Else}
    MessageBox MB_OK|MB_ICONEXCLAMATION "Not every catalogue could be updated (exit status $0); \
      the console window said why. 'Orbitrove catalogue status' in the Start menu shows it again."
  ${EndIf}
FunctionEnd

Function un.onInit
  SetShellVarContext current
  ReadRegStr $CatalogueDir HKCU "${PATH_KEY}" "${PATH_VALUE}"
FunctionEnd

; A console program started from the Start menu: its window stays until a key is pressed, so
; its lines can be read, and then closes (cmd /c, not /k, leaves no shell behind).
!macro ConsoleShortcut NAME ARGUMENTS
  CreateShortcut "$SMPROGRAMS\Orbitrove\${NAME}.lnk" "$SYSDIR\cmd.exe" \
    '/c ""$INSTDIR\orbitrove-update.exe"${ARGUMENTS} & pause"' "$INSTDIR\orbitrove-update.exe" 0
!macroend

Section "-Orbitrove"
  SetOutPath "$INSTDIR"
  File "/oname=orbitrove.exe" "${APPLET}"
  File "/oname=orbitrove-update.exe" "${PROGRAM}"
!ifdef WINDOWLESS
  File "/oname=orbitrove-updatew.exe" "${WINDOWLESS}"
!endif
  File "/oname=README.txt" "README.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateDirectory "$SMPROGRAMS\Orbitrove"
  ; The applet first; it starts in the program's folder, where it looks for sky.bmp.
  CreateShortcut "$SMPROGRAMS\Orbitrove\Orbitrove.lnk" "$INSTDIR\orbitrove.exe" "" "$INSTDIR\orbitrove.exe" 0
  !insertmacro ConsoleShortcut "Update SkyMap Pro catalogues now" ""
  !insertmacro ConsoleShortcut "Orbitrove catalogue status" " --status"
  CreateShortcut "$SMPROGRAMS\Orbitrove\Orbitrove README.lnk" "$INSTDIR\README.txt"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\orbitrove.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "URLInfoAbout" "${HOMEPAGE}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "HelpLink" "${HOMEPAGE}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Readme" "$INSTDIR\README.txt"
  ; In KiB, as Apps & features shows it.
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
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

; The program for the installer's own calls: the windowless one when it is there, so that no
; console window opens for them.
!macro QuietProgram VAR
  StrCpy ${VAR} "$INSTDIR\orbitrove-update.exe"
  ${If} ${FileExists} "$INSTDIR\orbitrove-updatew.exe"
    StrCpy ${VAR} "$INSTDIR\orbitrove-updatew.exe"
  ${EndIf}
!macroend

; Only the install path goes into the command line; the program makes the task itself.
Section "Scheduled update" SecTimer
  !insertmacro QuietProgram $1
  ClearErrors
  ExecWait '"$1" --install-timer ${TIMER_INTERVAL}' $0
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
  !insertmacro MUI_DESCRIPTION_TEXT ${SecTimer} "${TIMER_DESCRIPTION}"
!insertmacro MUI_FUNCTION_DESCRIPTION_END

; Waits until no update runs and then holds the run lock (the 1-byte LockFileEx lock at offset
; 0x40000000_00000000 of %LOCALAPPDATA%\Orbitrove\orbitrove-update.lock that every run takes:
; src/schedule/windows/RunLock.cpp), so that none starts
; while the program is removed. A run that has not ended after RUN_WAIT_SECONDS (or
; %ORBITROVE_UNINSTALL_WAIT_SECONDS%) is asked about; with /S, or when the user gives up, nothing
; is removed and the uninstall fails, so that it can be tried again. Leaves $RunLock 0 when there
; has never been a run.
Function un.WaitForRunningUpdate
  StrCpy $RunLock 0
  IfFileExists "$LOCALAPPDATA\Orbitrove\*.*" 0 done
  System::Call 'kernel32::CreateFileW(w "$LOCALAPPDATA\Orbitrove\orbitrove-update.lock", i 0xC0000000, i 7, p 0, i 4, i 0x80, p 0) p.r1'
  ${If} $1 == -1
    Goto done
  ${EndIf}
  StrCpy $RunLock $1
  ReadEnvStr $3 ORBITROVE_UNINSTALL_WAIT_SECONDS
  ${If} $3 == ""
    StrCpy $3 ${RUN_WAIT_SECONDS}
  ${EndIf}
  StrCpy $4 0
  retry:
    ; An OVERLAPPED: Internal, InternalHigh (8 bytes each), Offset, OffsetHigh, hEvent.
    System::Call '*(i 0, i 0, i 0, i 0, i 0, i 0x40000000, i 0, i 0) p.r2'
    System::Call 'kernel32::LockFileEx(p r1, i 3, i 0, i 1, i 0, p r2) i.r0'
    System::Free $2
    ${If} $0 != 0
      Goto done
    ${EndIf}
    ${If} $4 == 0
      DetailPrint "An update is running; waiting for it to finish (at most $3 seconds)..."
    ${EndIf}
    ${If} $4 < $3
      IntOp $4 $4 + 1
      Sleep 1000
      Goto retry
    ${EndIf}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "An update is still running. Retry waits for it \
      once more; Cancel stops uninstalling, and nothing is removed." /SD IDCANCEL IDRETRY again
    System::Call 'kernel32::CloseHandle(p r1)'
    StrCpy $RunLock 0
    DetailPrint "An update is still running: nothing was removed. Uninstall again once it has finished."
    SetErrorLevel 2
    Abort "An update is still running: nothing was removed."
  again:
    StrCpy $4 0
    Goto retry
  done:
FunctionEnd

; Deletes a file, and notes it when it stays.
!macro RemoveFile FILE
  ClearErrors
  Delete "${FILE}"
  ${If} ${FileExists} "${FILE}"
    StrCpy $Unremoved "$Unremoved${FILE}$\r$\n"
  ${EndIf}
!macroend

; The scheduled task first (while the program is still there to remove it), after any running
; update; then the program and its shortcuts. The settings (HKCU\Software\Vantrell\Orbitrove),
; the catalogues and %LOCALAPPDATA%\Orbitrove stay, so a later install carries on where this one
; stopped. When a file stays, the Apps & features entry stays too, so that the uninstall can be
; tried again.
Section "Uninstall"
  Call un.WaitForRunningUpdate
  !insertmacro QuietProgram $1
  ClearErrors
  ExecWait '"$1" --remove-timer' $0
  ${If} ${Errors}
  ${OrIf} $0 != 0
    DetailPrint "orbitrove-update.exe --remove-timer failed (exit code $0)"
    MessageBox MB_OK|MB_ICONEXCLAMATION "The scheduled update could not be removed \
      (orbitrove-update.exe --remove-timer ended with $0); remove the task in Task Scheduler." /SD IDOK
  ${EndIf}

  StrCpy $Unremoved ""
  !insertmacro RemoveFile "$SMPROGRAMS\Orbitrove\Orbitrove.lnk"
  !insertmacro RemoveFile "$SMPROGRAMS\Orbitrove\Update SkyMap Pro catalogues now.lnk"
  !insertmacro RemoveFile "$SMPROGRAMS\Orbitrove\Orbitrove catalogue status.lnk"
  !insertmacro RemoveFile "$SMPROGRAMS\Orbitrove\Orbitrove README.lnk"
  RMDir "$SMPROGRAMS\Orbitrove"
  !insertmacro RemoveFile "$INSTDIR\orbitrove.exe"
  !insertmacro RemoveFile "$INSTDIR\orbitrove-update.exe"
  !insertmacro RemoveFile "$INSTDIR\orbitrove-updatew.exe"
  !insertmacro RemoveFile "$INSTDIR\README.txt"
  !insertmacro RemoveFile "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ${If} $RunLock != 0
    System::Call 'kernel32::CloseHandle(p $RunLock)'
  ${EndIf}

  ${If} $Unremoved != ""
    DetailPrint "Could not be removed: $Unremoved"
    MessageBox MB_OK|MB_ICONEXCLAMATION "These files could not be removed (a program may still \
      use them):$\r$\n$\r$\n$Unremoved$\r$\nClose that program and uninstall Orbitrove again \
      from Apps & features." /SD IDOK
    SetErrorLevel 2
  ${Else}
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ${EndIf}
  DetailPrint "Kept: your settings (HKEY_CURRENT_USER\Software\Vantrell\Orbitrove), the catalogues \
    in $CatalogueDir and the updater's log in $LOCALAPPDATA\Orbitrove."
SectionEnd
