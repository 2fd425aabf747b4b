#!/usr/bin/env bash
# Usage: xvfb-shot.sh OUTPUT.png PROGRAM [ARGS...]
# Starts PROGRAM on a private Xvfb display, waits (at most $ORBITROVE_SHOT_WAIT s, default 20) for
# its 500 x 500 main window titled "Orbitrove" (a message box that comes first is part of the
# picture), saves a screenshot of the screen to OUTPUT.png, prints its path and ends the program.
# $ORBITROVE_SHOT_THEN, when set, is run (with DISPLAY set) after the window appeared and before
# the picture is taken, for example to open a menu.
# $ORBITROVE_SHOT_BOX, when set, names the picture of a message box that comes before the main
# window: the box is saved there and answered with Return, as a person would, and the main window
# is awaited after it (a second box goes to NAME-2.png, and so on).
# Exit status: 0 when the main window was shown, 1 when it was not (the screenshot is saved all the
# same), 2 when no screenshot could be taken (no display, or the program ended first).
set -euo pipefail
output=$1
shift
case $output in /*) ;; *) output=$PWD/$output ;; esac
wait_seconds=${ORBITROVE_SHOT_WAIT:-20}
case ${ORBITROVE_SHOT_BOX:-} in /* | '') ;; *) ORBITROVE_SHOT_BOX=$PWD/$ORBITROVE_SHOT_BOX ;; esac

source "$(dirname "$0")/xvfb-display.sh"
program_pid=
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null && wait "$program_pid" 2>/dev/null || true
  xvfb_stop
}
trap cleanup EXIT

# A private display; -displayfd reports the number it took.
xvfb_start 800x600x24 || exit 2
unset WAYLAND_DISPLAY

"$@" &
program_pid=$!

# The program's visible windows; the main window is the 500 x 500 one titled "Orbitrove".
visible() { xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null || true; }
box_picture() {  # the N-th box's picture: NAME.png, NAME-2.png, ...
  [ "$1" -eq 1 ] && echo "$ORBITROVE_SHOT_BOX" || echo "${ORBITROVE_SHOT_BOX%.png}-$1.png"
}
status=0
deadline=$((SECONDS + wait_seconds))
boxes=0
windows=
main_window=
while [ "$SECONDS" -lt "$deadline" ]; do
  windows=$(timeout "$((deadline - SECONDS))" xdotool search --sync --onlyvisible --pid "$program_pid" 2>/dev/null) || true
  main_window=
  box=
  for id in $windows; do
    if [ "$(xdotool getwindowname "$id")" = Orbitrove ] && xdotool getwindowgeometry "$id" | grep -q 'Geometry: 500x500'; then
      main_window=$id
    else
      box=$id
    fi
  done
  [ -z "$windows" ] || [ -n "$main_window" ] || [ -z "${ORBITROVE_SHOT_BOX:-}" ] && break
  kill -0 "$program_pid" 2>/dev/null || break
  boxes=$((boxes + 1))
  picture=$(box_picture "$boxes")
  mkdir -p "$(dirname "$picture")"
  xdotool mousemove 0 0 || true
  sleep 1  # the box's first paint
  import -window "$box" "$picture"
  echo "Start-up box saved to: $picture"
  # Answered as a person would: the box has the keyboard focus and Return presses its default button.
  xdotool windowfocus --sync "$box" key Return 2>/dev/null || true
  while [ "$SECONDS" -lt "$deadline" ] && visible | grep -qx "$box"; do sleep 0.1; done
done
if [ -z "$windows" ]; then
  echo "No window appeared within $wait_seconds s; the screenshot shows the screen as it is." >&2
  status=1
elif [ -z "$main_window" ]; then
  echo "A message box came before the main window; the screenshot shows it." >&2
  status=1
fi
kill -0 "$program_pid" 2>/dev/null || { echo "The applet ended before the screenshot." >&2; exit 2; }
# The pointer starts at the screen's centre, over the centred window's commands, which change
# colour under it: park it in a corner.
xdotool mousemove 0 0 || true
sleep 1  # the first paint and the pointer's leave
if [ -n "${ORBITROVE_SHOT_THEN:-}" ]; then
  MAIN_WINDOW=$main_window bash -c "$ORBITROVE_SHOT_THEN"
fi
mkdir -p "$(dirname "$output")"
import -window root "$output"
echo "Screenshot saved to: $output"
exit "$status"
