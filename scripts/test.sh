#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test, then the whole suite again built
# with AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/; ORBITROVE_SANITIZE=0 skips
# that half), then checks the Debian package (as root); between them the Windows programs are
# cross-built and tested under Wine (build-windows/). Non-zero on any failure.
# The Linux tree is built twice in all: the package is made from build/, which is configured with
# the packaging flags. Each step's time is printed at the end, so a slow one is seen.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${ORBITROVE_BUILD_DIR:-$top/build}
times=()
step() {  # <name> <command...>: runs it and notes its time
  local name=$1 started=$SECONDS
  shift
  "$@"
  times+=("$(printf '%-18s %4d s' "$name" $((SECONDS - started)))")
}
report() { printf 'Time per step:\n'; printf '  %s\n' "${times[@]}"; }
trap report EXIT
step setup "$top/scripts/setup.sh"
step build env ORBITROVE_BUILD_DIR="$build" "$top/scripts/build.sh"
step tests bash -c 'cd "$1" && shift && ctest --output-on-failure -j "$(nproc)" "$@"' _ "$build" "$@"
# The Windows programs, cross-built and run under Wine (ORBITROVE_WINDOWS=0 skips them).
[ "${ORBITROVE_WINDOWS:-1}" = 0 ] || step windows "$top/scripts/test-windows.sh"
[ "${ORBITROVE_SANITIZE:-1}" = 0 ] || step sanitized "$top/scripts/test-sanitized.sh" "$@"
step package env ORBITROVE_BUILD_DIR="$build" "$top/scripts/package-check.sh"
