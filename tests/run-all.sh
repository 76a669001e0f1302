#!/usr/bin/env bash
# Every test: the fuzz targets for a bounded time, the sanitizer build, the program build, then the
# Windows build under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
fuzz/run.sh build-fuzz 20
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"
tests/windows/run-tests.sh build-windows -j "$jobs"
