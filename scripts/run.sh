#!/usr/bin/env bash
# Installs what is missing, builds the applet, provisions its default settings on the first run
# (values already present are kept), and starts it. Without a display it runs under Xvfb, saves a
# picture of a start-up box when one comes, answers it, saves a picture of the window and ends the
# applet.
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
box=${shot%.png}-startup-box.png
mkdir -p "$(dirname "$shot")"
# Pictures of an earlier run would pass for boxes of this one.
rm -f "${box%.png}"*.png
ORBITROVE_SHOT_BOX=$box exec "$top/scripts/xvfb-shot.sh" "$shot" "$build/orbitrove"
