#!/usr/bin/env bash
# Starts Xvfb on a free display and a private D-Bus session (the accessibility bus comes up on
# demand inside it), then the window, which runs the pyatspi script against itself.
#   run_bus_test.sh APP SCRIPT      exit 77: skipped, a tool is missing
set -euo pipefail
app=$1
script=$2
python=/usr/bin/python3  # Debian's pyatspi loads under the system interpreter only

skip() {
  echo "SKIPPED: $1"
  exit 77
}
command -v Xvfb >/dev/null || skip "Xvfb is not installed (package xvfb)"
command -v dbus-run-session >/dev/null || skip "dbus-run-session is not installed (package dbus)"
[ -x /usr/libexec/at-spi-bus-launcher ] || skip "the accessibility bus is not installed (package at-spi2-core)"
"$python" -c 'import pyatspi' 2>/dev/null || skip "pyatspi is not installed (package python3-pyatspi)"

work=$(mktemp -d)
xvfb=
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb chooses a free display and writes its number once it accepts connections.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
read -r display <"$work/display" || { cat "$work/xvfb.log"; echo "Xvfb did not start"; exit 1; }

export DISPLAY=":$display" QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_FONT_DPI=96
unset WAYLAND_DISPLAY AT_SPI_BUS_ADDRESS  # only the private session's buses
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
dbus-run-session -- "$app" "$python" "$script"
