#!/usr/bin/env bash
# Runs every fuzz target of BUILD_DIR at the same time, each for SECONDS, seeded with
# fuzz/corpus/TARGET: the whole run takes SECONDS however many targets there are.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:?usage: fuzz/run.sh BUILD_DIR SECONDS}
seconds=${2:?usage: fuzz/run.sh BUILD_DIR SECONDS}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
names=()
pids=()
for target in "$build_dir"/fuzz/*_fuzz; do
  name=$(basename "$target")
  names+=("$name")
  mkdir -p "$work/$name"
  echo "fuzzing $name for ${seconds}s"
  # New inputs go to the work folder, never into the seed corpus.
  "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
    -artifact_prefix="$work/$name-" "$work/$name" "fuzz/corpus/${name%_fuzz}" 2>"$work/$name.log" &
  pids+=($!)
done
failed=0
for i in "${!pids[@]}"; do
  name=${names[$i]}
  if ! wait "${pids[$i]}"; then
    tail -n 60 "$work/$name.log"
    echo "fuzz target $name failed"
    failed=1
    continue
  fi
  echo "$name:"
  grep -E '^stat::(number_of_executed_units|peak_rss_mb)' "$work/$name.log" || true
done
exit "$failed"
