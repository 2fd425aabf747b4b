#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test, then the whole suite again built
# with AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/; ORBITROVE_SANITIZE=0 skips
# that half), then checks the Debian package (as root); non-zero on any failure.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
"$top/scripts/build.sh"
cd "${ORBITROVE_BUILD_DIR:-$top/build}"
ctest --output-on-failure -j "$(nproc)" "$@"
[ "${ORBITROVE_SANITIZE:-1}" = 0 ] || "$top/scripts/test-sanitized.sh" "$@"
"$top/scripts/package-check.sh"
