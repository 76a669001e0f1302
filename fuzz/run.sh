#!/usr/bin/env bash
# Runs every fuzz target of BUILD_DIR for SECONDS each, seeded with fuzz/corpus/TARGET.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:?usage: fuzz/run.sh BUILD_DIR SECONDS}
seconds=${2:?usage: fuzz/run.sh BUILD_DIR SECONDS}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for target in "$build_dir"/fuzz/*_fuzz; do
  name=$(basename "$target")
  mkdir -p "$work/$name"
  echo "fuzzing $name for ${seconds}s"
  "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
    -artifact_prefix="$work/" "$work/$name" "fuzz/corpus/${name%_fuzz}" 2>"$work/$name.log" || {
    tail -n 60 "$work/$name.log"
    echo "fuzz target $name failed"
    exit 1
  }
  grep -E '^stat::(number_of_executed_units|peak_rss_mb)' "$work/$name.log" || true
done
