#!/usr/bin/env bash
# Usage: screenshot.sh [OUTPUT.png]
# Starts the real applet under Xvfb on a temporary store, provisioned as an install with SkyMap Pro
# present leaves it (the default settings, a download directory, a "SkyMap Pro v9" key), so that no
# start-up box comes first. Waits (at most 20 s) for the main window titled "Orbitrove", saves a PNG
# screenshot of the screen, prints its path and ends the applet. The real settings are not touched.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${ORBITROVE_BUILD_DIR:-$top/build}
output=${1:-$top/out/orbitrove-screenshot.png}
case $output in /*) ;; *) output=$PWD/$output ;; esac
wait_seconds=${ORBITROVE_SHOT_WAIT:-20}

"$top/scripts/build.sh" orbitrove orbitrove-reg >/dev/null

scratch=$(mktemp -d "${TMPDIR:-/tmp}/orbitrove-shot.XXXXXX")
xvfb_pid=
applet_pid=
cleanup() {
  [ -n "$applet_pid" ] && kill "$applet_pid" 2>/dev/null && wait "$applet_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

# Both registry roots live under the scratch folder for this run only.
export XDG_CONFIG_HOME=$scratch/user
export XDG_CONFIG_DIRS=$scratch/machine
export XDG_RUNTIME_DIR=$scratch/runtime
mkdir -p "$XDG_CONFIG_HOME" "$XDG_CONFIG_DIRS" "$XDG_RUNTIME_DIR" "$scratch/downloads" "$scratch/cwd"
chmod 700 "$XDG_RUNTIME_DIR"

reg=$build/orbitrove-reg
"$reg" import "$top/data/orbitrove-defaults.reg" >/dev/null
"$reg" add 'HKCU\Software\Vantrell\Orbitrove\Path' /v setpath /t REG_SZ /d "$scratch/downloads" /f >/dev/null
"$reg" add 'HKCU\Software\SkyMap Software\SkyMap Pro v9' /f >/dev/null

# A private display; -displayfd reports the number it took.
exec {fd}<> <(:)
Xvfb -displayfd "$fd" -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
display_number=
read -r -t 10 display_number <&"$fd" || true
exec {fd}<&-
[ -n "$display_number" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$display_number"
unset WAYLAND_DISPLAY

# An empty current directory: the applet reads nothing from where the script was started.
(cd "$scratch/cwd" && exec "$build/orbitrove") &
applet_pid=$!

# Message boxes carry the same title; the main window is the 500 x 500 one.
status=0
windows=$(timeout "$wait_seconds" xdotool search --sync --onlyvisible --name '^Orbitrove$' 2>/dev/null) || true
if [ -z "$windows" ]; then
  echo "No window titled Orbitrove appeared within $wait_seconds s; the screenshot shows the screen as it is." >&2
  status=1
else
  main_window=
  for id in $windows; do
    xdotool getwindowgeometry "$id" | grep -q 'Geometry: 500x500' && main_window=$id
  done
  if [ -z "$main_window" ]; then
    echo "A message box came before the main window; the screenshot shows it." >&2
    status=1
  fi
fi
kill -0 "$applet_pid" 2>/dev/null || { echo "The applet ended before the screenshot." >&2; exit 1; }
# The pointer starts at the screen's centre, over the centred window's commands, which change
# colour under it: park it in a corner (Xvfb moves it only once a window exists).
xdotool mousemove 0 0 || true
sleep 1  # the first paint and the pointer's leave
mkdir -p "$(dirname "$output")"
import -window root "$output"
echo "Screenshot saved to: $output"
exit "$status"
