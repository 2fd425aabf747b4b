#!/usr/bin/env bash
# Builds orbitrove-update for Windows (scripts/build-windows.sh) and its per-user installer
# out/orbitrove-setup-<version>-win64.exe with makensis; prints the installer's path last.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${ORBITROVE_WINDOWS_BUILD_DIR:-$top/build-windows}
version=$(sed -n 's/^project(Orbitrove VERSION \([0-9.]*\).*/\1/p' "$top/CMakeLists.txt")

"$top/scripts/build-windows.sh" >&2
program=$build/orbitrove-update.exe
if [ ! -f "$program" ]; then
  echo "package-windows: the Windows build made no $program (the program is not built for Windows yet)" >&2
  exit 1
fi

mkdir -p "$top/out"
setup=$top/out/orbitrove-setup-$version-win64.exe
makensis -V2 -DVERSION="$version" -DPROGRAM="$program" -DOUTFILE="$setup" "$top/packaging/windows/orbitrove.nsi" >&2
echo "$setup"
