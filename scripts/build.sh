#!/usr/bin/env bash
# Configures and builds into build/ (or $ORBITROVE_BUILD_DIR); extra arguments name targets.
# The build uses Debian's packaging flags, so that scripts/package.sh makes the package from this
# same folder instead of building everything once more.
set -euo pipefail
source "$(dirname "$0")/build-env.sh"
build=${ORBITROVE_BUILD_DIR:-$top/build}
cmake -S "$top" -B "$build" "${orbitrove_cmake[@]}" "${orbitrove_hardened[@]}" \
  -DCMAKE_BUILD_TYPE="${ORBITROVE_BUILD_TYPE:-RelWithDebInfo}" >/dev/null
targets=()
for target in "$@"; do targets+=(--target "$target"); done
cmake --build "$build" "${targets[@]}"
