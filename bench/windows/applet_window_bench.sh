#!/usr/bin/env bash
# The applet's Win32 window under Wine: its HTTP download against orbitrove-update.exe fetching
# the same file in the same run, the longest pause of its message loop during the transfer, and
# its memory (working set) above idle.
#
#   bench/windows/applet_window_bench.sh [MiB]   # default 60 (the updater's TLE cap is 64 MiB)
#
# A TLE catalogue of MiB is served over http on loopback (tests/windows/applet_server.py); the
# window's "Download SATELLITE data" is pressed by the driver (tests/windows/applet_driver.cpp,
# step measure=), which sends the window a message every 10 ms and times each answer; then
# `orbitrove-update.exe --force satellite` fetches the same file into the same folder.
set -euo pipefail
export LC_ALL=C
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${ORBITROVE_WINDOWS_BUILD_DIR:-$top/build-windows}
mib=${1:-60}
"$top/scripts/build-windows.sh" orbitrove orbitrove-update orbitrove_applet_driver >/dev/null

work=$(mktemp -d)
source "$top/scripts/xvfb-display.sh"
source "$top/scripts/wine-applet-prefix.sh"
server_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  WINEPREFIX=$work/prefix wineserver -k 2>/dev/null || true
  WINEPREFIX=$work/prefix wineserver -w 2>/dev/null || true
  xvfb_stop
  rm -rf "$work"
}
trap cleanup EXIT
export WINEPREFIX=$work/prefix WINEDEBUG=-all
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree,mshtml="
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY

xvfb_start || exit 1

provision_applet_prefix
mkdir -p "$work/web" "$work/run"
reg_add 'HKCU\Software\Vantrell\Orbitrove\Updater' /v MinimumIntervalMinutes /t REG_DWORD /d 0

python3 "$top/tests/windows/catalogue_samples.py" tle "$work/web/visual.tle" $((mib << 20))
mkfifo "$work/server.in" "$work/server.out"
python3 "$top/tests/windows/applet_server.py" http "$work/web" <"$work/server.in" >"$work/server.out" &
server_pid=$!
exec {hold}>"$work/server.in"
read -r port <"$work/server.out"
reg_add 'HKCU\Software\Vantrell\Orbitrove\SatelliteURL' /v current /d "http://127.0.0.1:$port/visual.tle"
wineserver -p || true  # one wineserver for the whole run: neither side pays its start

(cd "$work/run" && wine "$build/tests/windows/orbitrove_applet_driver.exe" "$build/orbitrove.exe" \
   measure=SatelliteLoad close) >"$work/window.log" 2>&1 || { cat "$work/window.log"; exit 1; }
cmp -s "$work/web/visual.tle" "$WINEPREFIX/drive_c/Catalogues/satellite.tle" ||
  { echo "the window's download differs from the served file" >&2; exit 1; }
rm "$WINEPREFIX/drive_c/Catalogues/satellite.tle"

started=$(date +%s.%N)
wine "$build/orbitrove-update.exe" --force satellite >"$work/update.log" 2>&1 || { cat "$work/update.log"; exit 1; }
updater=$(python3 -c "import sys; print(float(sys.argv[1]) - float(sys.argv[2]))" "$(date +%s.%N)" "$started")

read -r whole window pause idle peak < <(sed -n 's/^measure: seconds=\([0-9.]*\) transfer_seconds=\([0-9.]*\) longest_pause_ms=\([0-9]*\) memory_mib_idle=\([0-9.]*\) memory_mib_peak=\([0-9.]*\)/\1 \2 \3 \4 \5/p' "$work/window.log" | tr -d '\r')
printf 'window (Download SATELLITE data, %s MiB): %.2f s to the full bar, %.2f s with its 1 s hold\n' "$mib" "$window" "$whole"
printf 'orbitrove-update.exe --force satellite:  %.2f s (process start included)\n' "$updater"
printf 'ratio of speeds, window / updater:        %.2f (target at least 0.9)\n' "$(python3 -c "import sys; print(float(sys.argv[1]) / float(sys.argv[2]))" "$updater" "$window")"
printf 'longest message-loop pause:               %s ms (target at most 50)\n' "$pause"
printf 'working set: idle %.1f MiB, peak %.1f MiB, %.1f MiB above idle (target at most 16)\n' \
  "$idle" "$peak" "$(python3 -c "import sys; print(float(sys.argv[1]) - float(sys.argv[2]))" "$peak" "$idle")"
