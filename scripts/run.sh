#!/usr/bin/env bash
# Installs what is missing, builds the applet, provisions its default settings on the first run
# (values already present are kept), and starts it. Without a display it runs under Xvfb, saves a
# screenshot and ends the applet.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${ORBITROVE_BUILD_DIR:-$top/build}
"$top/scripts/setup.sh"
"$top/scripts/build.sh" orbitrove orbitrove-reg

"$build/orbitrove-reg" import "$top/data/orbitrove-defaults.reg" /keep >/dev/null

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$build/orbitrove"
fi

echo "No display found: starting the applet under Xvfb instead."
shot=${ORBITROVE_SCREENSHOT:-$top/out/orbitrove-screenshot.png}
mkdir -p "$(dirname "$shot")"
# A start-up message box in front of the window (SkyMap Pro not installed) is part of the picture.
status=0
"$top/scripts/xvfb-shot.sh" "$shot" "$build/orbitrove" || status=$?
[ "$status" -le 1 ]
