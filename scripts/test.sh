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
# The CPU time (user and system) of this script's finished children, in whole seconds; `times`
# runs in this shell, since a subshell has children of its own.
cpu_file=$(mktemp)
cpu_seconds() {  # <variable>
  times >"$cpu_file"
  printf -v "$1" '%s' "$(awk 'NR == 2 { for (i = 1; i <= 2; i++) { split($i, t, "m"); s += t[1] * 60 + t[2] } print int(s) }' "$cpu_file")"
}
step() {  # <name> <command...>: runs it and notes its wall and CPU time
  local name=$1 started=$SECONDS before after
  cpu_seconds before
  shift
  "$@"
  cpu_seconds after
  times+=("$(printf '%-18s %4d s  (CPU %4d s)' "$name" $((SECONDS - started)) $((after - before)))")
}
report() { printf 'Time per step:\n'; printf '  %s\n' "${times[@]}"; rm -f "$cpu_file"; }
trap report EXIT
step setup "$top/scripts/setup.sh"
step build env ORBITROVE_BUILD_DIR="$build" "$top/scripts/build.sh"
step tests bash -c 'cd "$1" && shift && ctest --output-on-failure -j "$(nproc)" "$@"' _ "$build" "$@"
# The Windows programs, cross-built and run under Wine (ORBITROVE_WINDOWS=0 skips them).
[ "${ORBITROVE_WINDOWS:-1}" = 0 ] || step windows "$top/scripts/test-windows.sh"
[ "${ORBITROVE_SANITIZE:-1}" = 0 ] || step sanitized "$top/scripts/test-sanitized.sh" "$@"
step package env ORBITROVE_BUILD_DIR="$build" "$top/scripts/package-check.sh"
