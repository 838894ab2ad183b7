#!/usr/bin/env bash
# Builds the optimised benchmarks and runs each; figures are medians over repetitions.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release -DBRAWL_BENCH=ON >/dev/null
cmake --build --preset release -j "$(nproc)"
for b in build/release/bench/*/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true "$@"
done
