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
# The corpus is handed over as a list in name order: read as a folder, its order would be the
# file system's, which differs between clones, and so would the inputs a fixed seed grows.
seeds=$(find "$corpus" -type f | LC_ALL=C sort | paste -sd, -)
"$target" -artifact_prefix="fuzz-artifacts/$(basename "$target")-" -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -seed_inputs="$seeds" "$@" "$scratch"
