#!/usr/bin/env bash
# Configures and builds with AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/ (or
# $ORBITROVE_SANITIZE_BUILD_DIR); clang when installed, so that the fuzz targets link libFuzzer.
# Only the Qt-free core, its programs, the tests of the code that reads outside input and the fuzz
# targets: the rest of the tests run in build/.
# Extra arguments name targets.
set -euo pipefail
source "$(dirname "$0")/build-env.sh"
build=${ORBITROVE_SANITIZE_BUILD_DIR:-$top/build-asan}
options=(-DORBITROVE_SANITIZE=ON -DORBITROVE_CORE_ONLY=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo)
command -v clang++ >/dev/null && options+=(-DCMAKE_CXX_COMPILER=clang++)
cmake -S "$top" -B "$build" "${orbitrove_cmake[@]}" "${options[@]}" >/dev/null
targets=()
for target in "$@"; do targets+=(--target "$target"); done
cmake --build "$build" "${targets[@]}"
