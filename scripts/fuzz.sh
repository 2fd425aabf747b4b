#!/usr/bin/env bash
# Runs the fuzz targets for minutes, by hand: scripts/fuzz.sh [SECONDS] [NAME...]
# (default 300 seconds for each target in fuzz/). Builds build-asan/ with clang first. The inputs
# that reach new code are kept in build-asan/fuzz/found/<name>/ and grow over runs; an input that
# fails is saved in build-asan/fuzz/fuzz-artifacts/ and ends the run with a non-zero status.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-300}
[ $# -gt 0 ] && shift
if ! command -v clang++ >/dev/null; then
  echo "scripts/fuzz.sh needs clang with libFuzzer: apt-get install clang libclang-rt-14-dev" >&2
  exit 1
fi
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for source in "$top"/fuzz/*_fuzz.cpp; do
    name=$(basename "$source" _fuzz.cpp)
    names+=("$name")
  done
fi
targets=()
for name in "${names[@]}"; do targets+=("fuzz_$name"); done
"$top/scripts/build-sanitized.sh" "${targets[@]}"

cd "${ORBITROVE_SANITIZE_BUILD_DIR:-$top/build-asan}/fuzz"
mkdir -p fuzz-artifacts
status=0
for name in "${names[@]}"; do
  mkdir -p "found/$name"
  echo "== fuzz_$name for ${seconds}s"
  ./"fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="fuzz-artifacts/fuzz_$name-" "found/$name" "$top/fuzz/corpus/$name" || status=1
done
exit $status
