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

"$top/scripts/build.sh" orbitrove orbitrove-reg >/dev/null

scratch=$(mktemp -d "${TMPDIR:-/tmp}/orbitrove-shot.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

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

# An empty current directory: the applet reads nothing from where the script was started.
cd "$scratch/cwd"
"$top/scripts/xvfb-shot.sh" "$output" "$build/orbitrove"
