#!/usr/bin/env bash
# Builds the Qt-free core with AddressSanitizer and UndefinedBehaviorSanitizer
# (scripts/build-sanitized.sh) and runs there the tests of the code that reads outside input
# (tests/CMakeLists.txt lists them) and the fuzz targets; non-zero on any
# failure or sanitizer report. Extra arguments go to ctest. Tests labelled no-sanitize
# (peak-memory measurements) are left out.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/build-sanitized.sh"

# A report ends the process with an error, so the test that made it fails.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:check_initialization_order=1:strict_init_order=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cd "${ORBITROVE_SANITIZE_BUILD_DIR:-$top/build-asan}"
ctest --output-on-failure -j "$(nproc)" -LE no-sanitize "$@"
