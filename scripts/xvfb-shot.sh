#!/usr/bin/env bash
# Usage: xvfb-shot.sh OUTPUT.png PROGRAM [ARGS...]
# Starts PROGRAM on a private Xvfb display, waits (at most 20 s) for its window titled "Orbitrove"
# (a message box that comes first is part of the picture), saves a screenshot of the screen to
# OUTPUT.png and ends the program and the display.
set -euo pipefail
output=$1
shift

display_number=$((90 + RANDOM % 400))
while [ -e "/tmp/.X${display_number}-lock" ]; do display_number=$((display_number + 1)); done
export DISPLAY=":${display_number}"

Xvfb "$DISPLAY" -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
program_pid=
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xdpyinfo >/dev/null 2>&1 || { echo "Xvfb did not start" >&2; exit 1; }

"$@" &
program_pid=$!
if timeout 20 xdotool search --sync --onlyvisible --name '^Orbitrove$' >/dev/null 2>&1; then
  sleep 1  # let the first paint finish
else
  echo "The main window did not appear within 20 s; the screenshot shows what is on the screen."
fi
kill -0 "$program_pid" 2>/dev/null || { echo "The applet ended before the screenshot." >&2; exit 1; }
import -window root "$output"
echo "Screenshot saved to: $output"
