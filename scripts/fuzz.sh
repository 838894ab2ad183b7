#!/usr/bin/env bash
# Builds the libFuzzer targets (the ci build holds them beside the tests) and runs each for a
# bounded time (seconds, default 30), from the seeds its build wrote and the corpus of earlier
# runs.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
start=$SECONDS
cmake --preset ci >/dev/null
cmake --build --preset ci -j "$(nproc)" --target fuzz_all
echo "fuzz: building took $((SECONDS - start)) s"
shopt -s nullglob
for target in build/ci/fuzz/fuzz_*; do
  [ -x "$target" ] && [ -f "$target" ] || continue
  name=$(basename "$target")
  corpus="build/ci/corpus/$name"
  seeds="build/ci/fuzz/seeds/$name"
  mkdir -p "$corpus" "$seeds"
  echo "fuzz: $name for ${seconds}s"
  "$target" -max_total_time="$seconds" -print_final_stats=1 "$corpus" "$seeds" \
    2>build/ci/"$name".log || { tail -n 40 build/ci/"$name".log; exit 1; }
  grep -E "^stat::number_of_executed_units|^stat::peak_rss_mb" build/ci/"$name".log | sed "s/^/fuzz: $name /" || true
done
