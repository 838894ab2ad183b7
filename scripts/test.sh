#!/usr/bin/env bash
# Sets everything up and runs every test: the sanitizer build with warnings as errors,
# the unit and multi-device tests, then a bounded run of each fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc)
cmake --preset ci >/dev/null
cmake --build --preset ci -j "$jobs"
ctest --preset ci -j "$jobs" --timeout 600
scripts/fuzz.sh "${FUZZ_SECONDS:-30}"
