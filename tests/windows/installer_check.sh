#!/usr/bin/env bash
# Checks the installer in $WINEPREFIX (a fresh prefix of its own):
#
#   installer_check.sh SETUP.exe APPLET.exe PROGRAM.exe REG...
#
# SETUP was built with APPLET as orbitrove.exe, PROGRAM as orbitrove-update.exe and the defaults
# of the REG files. Three
# silent installs: the first with SkyMap Pro registered and one default already set otherwise
# (files, shortcuts, Apps & features, defaults without overwriting, the Data folder stored, the
# scheduled task), then a silent uninstall (task removed first, files gone, settings kept); the
# second without SkyMap Pro or a stored folder (Documents\Orbitrove); the third keeps a folder
# stored before. The stand-in program (orbitrove_standin.exe) logs how it was called; with the
# real program the task is looked up with schtasks where Wine has it. Exits non-zero naming
# every check that failed. A last install with the stand-in failing shows that a task that could
# not be made fails the install.
#
# The installer's own pages are not clicked through here (tests/windows/installer_pages.sh shows
# them); what they leave is: the Apps & features values, the README and its shortcut, and an
# uninstall that meets a running update ($ORBITROVE_LOCK_HOLDER, a program that holds the run
# lock until its input closes) removes nothing and keeps the entry.
set -euo pipefail
setup=$1 applet=$2 program=$3
shift 3
defaults=("$@")
here=$(cd "$(dirname "$0")" && pwd)
# reg_add sets a value of the prefix's registry before a case, and says which call failed.
source "$here/../../scripts/wine-applet-prefix.sh"
read_back() { python3 "$here/installer_read.py" "$@"; }
# No desktop entries for the shortcuts in the real home.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:+$WINEDLLOVERRIDES;}winemenubuilder.exe=d"
win_env() { wine cmd /c "echo %$1%" 2>/dev/null | tr -d '\r'; }
local_app=$(win_env LOCALAPPDATA)
install=$(winepath -u "$local_app\\Programs\\Orbitrove")
menu=$(winepath -u "$(win_env APPDATA)\\Microsoft\\Windows\\Start Menu\\Programs\\Orbitrove")
documents_win="$(win_env USERPROFILE)\\Documents"
drive_c=$(winepath -u 'C:\\')
log=$(winepath -u "$local_app\\Orbitrove\\standin.log")
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Orbitrove'
settings_key='HKCU\Software\Vantrell\Orbitrove'
path_key="$settings_key\\Path"
app_paths='HKLM\Software\Microsoft\Windows\CurrentVersion\App Paths\SkyMap32.exe'
task=${ORBITROVE_TASK_NAME:-Orbitrove catalogue update}
standin=0
[ "$(basename "$program")" = orbitrove_standin.exe ] && standin=1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$here/expect.sh"
reg_string() {  # <key> <name>: the string data reg query shows
  wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"
}
last_call() { [ "$standin" = 1 ] || return 0; equals "$(tail -n 1 "$log" 2>/dev/null | tr -d '\r')" "$1"; }
task_present() {  # <yes|no>: with the real program; Wine 8 answers schtasks /query with nothing,
  [ "$standin" = 0 ] || return 0   # so there the task's file in its store is looked for
  local out found=no
  out=$(wine schtasks /query /tn "$task" 2>/dev/null | tr -d '\r') || out=
  if [ -n "${out//[$'\n ']/}" ] || [ -e "$drive_c/windows/system32/Tasks/$task" ] ||
     [ -e "$drive_c/windows/system32/tasks/$task" ]; then found=yes; fi
  equals "$found" "$1"
}
shortcut_runs() {  # <lnk> <arguments after the program>
  local shown target
  shown=$(read_back shortcut "$1") || return 1
  target=$(sed -n 1p <<<"$shown")
  equals "${target,,}" 'c:\windows\system32\cmd.exe' || return 1
  equals "$(sed -n 2p <<<"$shown")" "/c \"\"$local_app\\Programs\\Orbitrove\\orbitrove-update.exe\"$2 & pause\""
}
# The applet's shortcut opens it with no arguments and comes first in the Start menu's folder,
# which sorts by the names shown (without ".lnk").
applet_shortcut_first() {
  local first shown
  first=$(cd "$menu" && ls -1 -- *.lnk | sed 's/\.lnk$//' | LC_ALL=C sort -f | head -n 1)
  equals "$first" "Orbitrove" || return 1
  shown=$(read_back shortcut "$menu/Orbitrove.lnk") || return 1
  equals "$(sed -n 1p <<<"$shown")" "$local_app\\Programs\\Orbitrove\\orbitrove.exe" &&
    equals "$(sed -n 2p <<<"$shown")" ""
}
install_silently() {
  wine "$setup" /S >"$work/install.out" 2>&1 || { echo "the installer exited with $?"; return 1; }
  wineserver -w
}
uninstall_silently() {
  wine "$install/uninstall.exe" /S >"$work/uninstall.out" 2>&1 || { echo "the uninstaller exited with $?"; return 1; }
  wineserver -w
}
folder_stored() {  # <Windows path>
  equals "$(reg_string "$path_key" setpath)" "$1" && test -d "$(winepath -u "$1")"
}

# SkyMap Pro registered with its Data folder; one default and one other setting already set.
mkdir -p "$drive_c/SkyMap/Data"
reg_add "$app_paths" /ve /d 'C:\SkyMap\SkyMap32.exe'
mine='http://example.invalid/my-comets.txt'
reg_add "$settings_key\CometURL" /v current /d "$mine"
reg_add "$settings_key\Updater" /v Kept /d yes

expect "silent install" install_silently
expect "applet installed" cmp "$install/orbitrove.exe" "$applet"
expect "program installed" cmp "$install/orbitrove-update.exe" "$program"
expect "applet shortcut, first in the Start menu" applet_shortcut_first
expect "uninstaller installed" test -f "$install/uninstall.exe"
expect "update shortcut" shortcut_runs "$menu/Update SkyMap Pro catalogues now.lnk" ""
expect "status shortcut" shortcut_runs "$menu/Orbitrove catalogue status.lnk" " --status"
expect "Apps & features entry" equals "$(reg_string "$uninstall_key" UninstallString)" \
  "\"$local_app\\Programs\\Orbitrove\\uninstall.exe\""
wine reg export "$settings_key" "$work/settings.reg" /y >/dev/null 2>&1 || true
expect "defaults imported, the user's own kept" \
  read_back defaults "$work/settings.reg" "Software\\Vantrell\\Orbitrove\\CometURL\\current=$mine" "${defaults[@]}"
expect "SkyMap Pro's Data folder stored" folder_stored 'C:\SkyMap\Data'
expect "README installed" test -f "$install/README.txt"
expect "README in the Start menu" test -f "$menu/Orbitrove README.lnk"
expect "Apps & features icon" equals "$(reg_string "$uninstall_key" DisplayIcon)" \
  "$local_app\\Programs\\Orbitrove\\orbitrove.exe,0"
expect "Apps & features about link" equals "$(reg_string "$uninstall_key" URLInfoAbout)" "https://vantrell.com/orbitrove/"
expect "Apps & features help link" equals "$(reg_string "$uninstall_key" HelpLink)" "https://vantrell.com/orbitrove/"
estimated_size() {  # at least the program's size, in KiB
  local size
  size=$(reg_string "$uninstall_key" EstimatedSize)
  [[ $size =~ ^0x[0-9a-f]+$ ]] && (( size >= $(stat -c %s "$install/orbitrove-update.exe") / 1024 )) ||
    { echo "EstimatedSize '$size'"; return 1; }
}
expect "Apps & features size" estimated_size
if [ -n "${ORBITROVE_WINDOWLESS:-}" ]; then
  expect "windowless program installed" cmp "$install/orbitrove-updatew.exe" "$ORBITROVE_WINDOWLESS"
fi

# An update running while the uninstaller starts: with /S it waits (here 1 second), then
# removes nothing, fails, and keeps the entry, so that the uninstall can be tried again.
uninstall_during_run() {
  local hold status=0
  mkfifo "$work/hold.in" "$work/hold.out"
  wine "$ORBITROVE_LOCK_HOLDER" <"$work/hold.in" >"$work/hold.out" 2>&1 &
  local holder=$!
  exec {hold}>"$work/hold.in"
  local said
  read -r said <"$work/hold.out" || true
  [ "${said%$'\r'}" = held ] || { echo "the lock holder said '$said'"; exec {hold}>&-; return 1; }
  # The uninstaller (and what Wine starts for it) must not hold the holder's input open.
  ORBITROVE_UNINSTALL_WAIT_SECONDS=1 wine "$install/uninstall.exe" /S "_?=$local_app\\Programs\\Orbitrove" \
    >/dev/null 2>&1 {hold}>&- || status=$?
  exec {hold}>&-
  wait "$holder" || true
  [ "$status" != 0 ] || { echo "the uninstaller exited with 0"; return 1; }
  test -f "$install/orbitrove-update.exe" || { echo "the program was removed"; return 1; }
  wine reg query "$uninstall_key" >/dev/null 2>&1 || { echo "the Apps & features entry was removed"; return 1; }
}
if [ -n "${ORBITROVE_LOCK_HOLDER:-}" ]; then
  expect "uninstall during a running update keeps everything" uninstall_during_run
  expect "task kept while the update ran" task_present yes
fi
expect "program called with --install-timer 6h" last_call "--install-timer 6h"
expect "scheduled task created" task_present yes

expect "silent uninstall" uninstall_silently
expect "program called with --remove-timer" last_call "--remove-timer"
expect "scheduled task removed" task_present no
expect "program removed" test ! -e "$install"
expect "shortcuts removed" test ! -e "$menu"
expect "README removed" test ! -e "$install/README.txt"
expect "Apps & features entry removed" bash -c "! wine reg query '$uninstall_key' >/dev/null 2>&1"
expect "settings kept" equals "$(reg_string "$settings_key\\Updater" Kept)" yes
expect "catalogue folder setting kept" equals "$(reg_string "$path_key" setpath)" 'C:\SkyMap\Data'

# Neither SkyMap Pro nor a stored folder: Documents\Orbitrove. The prefix's Documents may be a
# link into the real home; a folder of its own keeps the check inside the prefix.
wine reg delete "$app_paths" /f >/dev/null 2>&1 || true
wine reg delete "$path_key" /f >/dev/null 2>&1 || true
documents=$(winepath -u "$documents_win")
if [ -L "$documents" ]; then rm "$documents" && mkdir "$documents"; fi
expect "install without SkyMap Pro" install_silently
expect "Documents\\Orbitrove stored" folder_stored "$documents_win\\Orbitrove"

# A folder stored before (by the window or an earlier install) stays the catalogue folder.
reg_add "$path_key" /v setpath /d 'C:\Elsewhere\Catalogues'
expect "reinstall" install_silently
expect "stored folder kept" folder_stored 'C:\Elsewhere\Catalogues'

# The scheduled update cannot be made: a silent install says so through its exit code.
if [ "$standin" = 1 ]; then
  expect "install whose task fails ends with an error" \
    bash -c "! ORBITROVE_STANDIN_EXIT=3 wine '$setup' /S >/dev/null 2>&1"
  wineserver -w
  expect "program called again" last_call "--install-timer 6h"
fi

if [ ${#problems[@]} -gt 0 ]; then
  printf 'installer: %s failed\n' "${problems[@]}"
  exit 1
fi
