#!/bin/sh
# Runs a libFuzzer target from its corpus in the tree, which it leaves alone: new inputs go to a
# scratch folder, an input that fails goes to ./fuzz-artifacts/. Further arguments go to libFuzzer.
# usage: run_target.sh TARGET CORPUS [-runs=N | -max_total_time=S ...]
set -eu
target=$1
corpus=$2
shift 2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p fuzz-artifacts
"$target" -artifact_prefix="fuzz-artifacts/$(basename "$target")-" -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 "$@" "$scratch" "$corpus"
