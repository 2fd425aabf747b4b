#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test, then checks the Debian package
# (as root); non-zero on any failure.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
"$top/scripts/build.sh"
cd "${ORBITROVE_BUILD_DIR:-$top/build}"
ctest --output-on-failure -j "$(nproc)" "$@"
"$top/scripts/package-check.sh"
