#!/usr/bin/env bash
# Sets everything up and runs every test: the sanitizer build with warnings as errors,
# the unit and multi-device tests, then a bounded run of each fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc)
cmake --preset ci >/dev/null
cmake --build --preset ci -j "$jobs"
# The window tests draw through Xvfb and Mesa when there is no display.
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  xvfb-run -a -s '-screen 0 1280x720x24' ctest --preset ci -j "$jobs" --timeout 600
else
  ctest --preset ci -j "$jobs" --timeout 600
fi
scripts/fuzz.sh "${FUZZ_SECONDS:-15}"
