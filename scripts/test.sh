#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test; the Windows programs are
# cross-built and tested under Wine (build-windows/) beside the Linux tests and, after those, the
# tests of the code that reads outside input, run again built with AddressSanitizer and
# UndefinedBehaviorSanitizer (build-asan/; ORBITROVE_SANITIZE=0 skips that half); then the Debian
# package is checked (as root). Non-zero on any failure.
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
step() {  # <name> <command...>: runs it and notes its wall and CPU time; its status
  local name=$1 started=$SECONDS before after status=0
  cpu_seconds before
  shift
  "$@" || status=$?
  cpu_seconds after
  times+=("$(printf '%-18s %4d s  (CPU %4d s)' "$name" $((SECONDS - started)) $((after - before)))")
  return $status
}
report() { printf 'Time per step:\n'; printf '  %s\n' "${times[@]}"; rm -f "$cpu_file"; }
trap report EXIT
step setup "$top/scripts/setup.sh"
step build env ORBITROVE_BUILD_DIR="$build" "$top/scripts/build.sh"
# The Windows programs, cross-built (ORBITROVE_WINDOWS=0 skips them) and then run under Wine
# beside the Linux tests and the sanitized half: the Windows tests mostly wait on Wine, servers and
# time limits, so the cores they leave compile and run the rest. Their output follows the others'.
windows_pid=
if [ "${ORBITROVE_WINDOWS:-1}" != 0 ]; then
  step windows-build "$top/scripts/build-windows.sh"
  windows_dir=$(mktemp -d)
  (
    status=0
    cpu_file=$(mktemp)  # the main shell's own stays its own
    step windows-tests "$top/scripts/test-windows.sh" || status=$?
    printf '%s\n' "${times[-1]}" >"$windows_dir/time"
    rm -f "$cpu_file"
    exit $status
  ) >"$windows_dir/log" 2>&1 &
  windows_pid=$!
fi
tests_status=0
step tests bash -c 'cd "$1" && shift && ctest --output-on-failure -j "$(nproc)" "$@"' _ "$build" "$@" ||
  tests_status=$?
sanitized_status=0
if [ "$tests_status" = 0 ] && [ "${ORBITROVE_SANITIZE:-1}" != 0 ]; then
  step sanitized "$top/scripts/test-sanitized.sh" "$@" || sanitized_status=$?
fi
if [ -n "$windows_pid" ]; then
  windows_status=0
  wait "$windows_pid" || windows_status=$?
  cat "$windows_dir/log"
  times+=("$(cat "$windows_dir/time" 2>/dev/null || echo windows-tests)")
  rm -rf "$windows_dir"
  [ "$windows_status" = 0 ] || exit "$windows_status"
fi
[ "$tests_status" = 0 ] || exit "$tests_status"
[ "$sanitized_status" = 0 ] || exit "$sanitized_status"
step package env ORBITROVE_BUILD_DIR="$build" "$top/scripts/package-check.sh"
