#!/usr/bin/env bash
# Usage: screenshot-windows.sh [OUTPUT.png]
# Cross-builds orbitrove.exe (scripts/build-windows.sh) and starts it under Wine on a private
# Xvfb display, in a throwaway Wine prefix provisioned as the installer leaves it with SkyMap Pro
# present (the default settings, a download directory, a "SkyMap Pro v9" key), so that no
# start-up box comes first. Waits (at most 30 s) for the 500 x 500 window titled "Orbitrove",
# saves a PNG of it to OUTPUT.png (default out/orbitrove-window-windows.png), prints its path and
# ends the applet. Nothing outside the scratch folder is touched.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${ORBITROVE_WINDOWS_BUILD_DIR:-$top/build-windows}
output=${1:-$top/out/orbitrove-window-windows.png}
case $output in /*) ;; *) output=$PWD/$output ;; esac

"$top/scripts/build-windows.sh" orbitrove >/dev/null

scratch=$(mktemp -d "${TMPDIR:-/tmp}/orbitrove-wine-shot.XXXXXX")
source "$top/scripts/xvfb-display.sh"
source "$top/scripts/wine-applet-prefix.sh"
cleanup() {
  WINEPREFIX=$scratch/prefix wineserver -k 2>/dev/null || true
  WINEPREFIX=$scratch/prefix wineserver -w 2>/dev/null || true
  xvfb_stop
  rm -rf "$scratch"
}
trap cleanup EXIT
export WINEPREFIX=$scratch/prefix WINEDEBUG=-all
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree,mshtml="

xvfb_start 800x600x24 || exit 2

provision_applet_prefix
mkdir -p "$scratch/cwd"

# An empty current directory: the applet reads nothing from where the script was started.
(cd "$scratch/cwd" && wine "$build/orbitrove.exe") &
geometry=
for _ in $(seq 300); do
  geometry=$(xwininfo -root -tree 2>/dev/null | awk '/"Orbitrove"/ && / 500x500\+/ { print $(NF-1); exit }')
  [ -n "$geometry" ] && break
  sleep 0.1
done
[ -n "$geometry" ] || { echo "The Orbitrove window did not appear within 30 s." >&2; exit 1; }
# The pointer starts at the screen's centre, over a command that changes colour under it.
xdotool mousemove 0 0 2>/dev/null || true
sleep 1  # the window's first paint and the pointer's leave
# Read again: the window is made at the screen's corner and centred before it is shown.
geometry=$(xwininfo -root -tree | awk '/"Orbitrove"/ && / 500x500\+/ { print $(NF-1); exit }')
mkdir -p "$(dirname "$output")"
import -window root "$scratch/screen.png"
convert "$scratch/screen.png" +repage -crop "$geometry" +repage "$output"
echo "Screenshot saved to: $output"
