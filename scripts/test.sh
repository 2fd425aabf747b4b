#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test, then the whole suite again built
# with AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/; ORBITROVE_SANITIZE=0 skips
# that half), then checks the Debian package (as root); between them the Windows programs are
# cross-built and tested under Wine (build-windows/). Non-zero on any failure.
# The Linux tree is built twice in all: the package is made from build/, which is configured with
# the packaging flags.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${ORBITROVE_BUILD_DIR:-$top/build}
"$top/scripts/setup.sh"
ORBITROVE_BUILD_DIR=$build "$top/scripts/build.sh"
(cd "$build" && ctest --output-on-failure -j "$(nproc)" "$@")
# The Windows programs, cross-built and run under Wine (ORBITROVE_WINDOWS=0 skips them).
[ "${ORBITROVE_WINDOWS:-1}" = 0 ] || "$top/scripts/test-windows.sh"
[ "${ORBITROVE_SANITIZE:-1}" = 0 ] || "$top/scripts/test-sanitized.sh" "$@"
ORBITROVE_BUILD_DIR=$build "$top/scripts/package-check.sh"
