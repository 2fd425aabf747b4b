#!/usr/bin/env bash
# Builds the applet and orbitrove-update for Windows (scripts/build-windows.sh) and their per-user installer
# out/orbitrove-setup-<version>-win64.exe with makensis; prints the installer's path last.
# The installer's default settings are generated from data/orbitrove-defaults.reg, the file
# orbitrove-reg imports on Linux, so both platforms start from the same values.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${ORBITROVE_WINDOWS_BUILD_DIR:-$top/build-windows}
version=$(sed -n 's/^project(Orbitrove VERSION \([0-9.]*\).*/\1/p' "$top/CMakeLists.txt")

"$top/scripts/build-windows.sh" >&2
for made in "$build/orbitrove.exe" "$build/orbitrove-update.exe" "$build/orbitrove-updatew.exe"; do
  if [ ! -f "$made" ]; then
    echo "package-windows: the Windows build made no $made" >&2
    exit 1
  fi
done

defaults=$build/installer/orbitrove-defaults.nsh
mkdir -p "$build/installer" "$top/out"
python3 "$top/scripts/reg_to_nsis.py" "$defaults" "$top/data/orbitrove-defaults.reg"
# What users install carries no debugging information.
applet=$build/installer/orbitrove.exe
x86_64-w64-mingw32-strip -o "$applet" "$build/orbitrove.exe"
shipped=$build/installer/orbitrove-update.exe
x86_64-w64-mingw32-strip -o "$shipped" "$build/orbitrove-update.exe"
# The same program without a console, which the scheduled task starts.
windowless=$build/installer/orbitrove-updatew.exe
x86_64-w64-mingw32-strip -o "$windowless" "$build/orbitrove-updatew.exe"
setup=$top/out/orbitrove-setup-$version-win64.exe
makensis -V2 -DVERSION="$version" -DAPPLET="$applet" -DPROGRAM="$shipped" -DWINDOWLESS="$windowless" -DDEFAULTS="$defaults" \
  -DOUTFILE="$setup" "$top/packaging/windows/orbitrove.nsi" >&2
echo "$setup"
