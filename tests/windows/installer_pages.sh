#!/usr/bin/env bash
# Screenshots of the installer's and the uninstaller's pages under Wine on a private Xvfb display:
#
#   installer_pages.sh SETUP.exe OUTDIR
#
# Runs SETUP in a fresh prefix ($WINEPREFIX, made here when missing) without SkyMap Pro, goes
# through its pages with Return as a person pressing Next would, and saves each page as
# OUTDIR/installer-N-<page>.png; then the Cancel question, the finish page, and the uninstaller's
# pages (uninstaller-N-<page>.png). For the eye: nothing is checked here (installer_check.sh
# checks what the install leaves).
set -euo pipefail
setup=$1 out=$2
mkdir -p "$out"
out=$(cd "$out" && pwd)
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
: "${WINEPREFIX:=$(mktemp -d)/prefix}"
export WINEPREFIX

source "$(dirname "$0")/../../scripts/xvfb-display.sh"
cleanup() {
  wineserver -k 2>/dev/null || true
  xvfb_stop
}
trap cleanup EXIT
xvfb_start || exit 1
[ -d "$WINEPREFIX" ] || { wineboot -i >/dev/null 2>&1; wineserver -w; }

# The window whose title starts with $1, once it is shown.
window() {
  local id deadline=$((SECONDS + 60))
  while [ "$SECONDS" -lt "$deadline" ]; do
    id=$(xdotool search --onlyvisible --name "^$1" 2>/dev/null | tail -n 1) && [ -n "$id" ] && { echo "$id"; return; }
    sleep 0.5
  done
  echo "no window '$1'" >&2
  return 1
}
shot() {  # <window> <file>: the page once painted
  sleep 2
  xdotool mousemove 0 0
  import -window "$1" "$out/$2.png"
  echo "$out/$2.png"
}
# Wine's windows take no synthetic keys without a window manager: the buttons are clicked where
# NSIS puts them on its 497 x 333 window (Next, Cancel), the question's No where a two-button
# box has it.
click() { xdotool mousemove --window "$1" "$2" "$3" click 1; }
press() {  # <window> <Return|Escape|space|n>
  case $2 in
    Return) click "$1" 350 311 ;;
    Escape) click "$1" 445 311 ;;
    space) click "$1" 185 143 ;;  # the finish page's first checkbox
    n) local size; size=$(xdotool getwindowgeometry "$1" | sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\)/\1 \2/p')
       click "$1" $(( ${size% *} / 2 + 45 )) $(( ${size#* } - 25 )) ;;
  esac
}

wine "$setup" &
setup_pid=$!
installer=$(window "Orbitrove")
shot "$installer" installer-1-welcome
press "$installer" Escape                       # Cancel: the question
sleep 2
question=$(xdotool search --onlyvisible --name "^Orbitrove" 2>/dev/null | grep -vx "$installer" | tail -n 1 || true)
import -window root "$out/installer-2-cancel-question.png" && echo "$out/installer-2-cancel-question.png"
press "${question:-$installer}" n               # No: go on
sleep 1
press "$installer" Return                        # Next
shot "$installer" installer-3-program-folder
press "$installer" Return
shot "$installer" installer-4-components
press "$installer" Return
shot "$installer" installer-5-catalogue-folder
press "$installer" Return                        # Install
shot "$installer" installer-6-progress
# The finish page comes once the files are in and the task is made.
sleep 20
shot "$installer" installer-7-finish
press "$installer" space                         # untick "Update the catalogues now": no network here
shot "$installer" installer-8-finish-unticked
press "$installer" Return
wait "$setup_pid" || true

local_app=$(wine cmd /c 'echo %LOCALAPPDATA%' 2>/dev/null | tr -d '\r')
wine "$(winepath -u "$local_app")/Programs/Orbitrove/uninstall.exe" &
uninstaller=$(window "Orbitrove")
shot "$uninstaller" uninstaller-1-confirm
press "$uninstaller" Return
sleep 5
uninstaller=$(window "Orbitrove")
shot "$uninstaller" uninstaller-2-finish
press "$uninstaller" Return
