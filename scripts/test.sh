#!/usr/bin/env bash
# Sets everything up and runs every test: the sanitizer build with warnings as errors,
# the unit and multi-device tests, then a bounded run of each fuzz target. Prints how long
# each phase took.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

# phase NAME COMMAND...: runs the command and prints its wall time.
phase() {
  local name=$1 start=$SECONDS
  shift
  "$@"
  echo "test.sh: $name took $((SECONDS - start)) s"
}

quietly() {
  "$@" >/dev/null
}

run_tests() {
  # The window tests draw through Xvfb and Mesa when there is no display.
  if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    xvfb-run -a -s '-screen 0 1280x720x24' ctest --preset ci -j "$jobs" --timeout 600
  else
    ctest --preset ci -j "$jobs" --timeout 600
  fi
}

phase setup scripts/setup.sh
phase configure quietly cmake --preset ci
phase build cmake --build --preset ci -j "$jobs"
phase tests run_tests
phase fuzz scripts/fuzz.sh "${FUZZ_SECONDS:-30}"
echo "test.sh: all phases took $SECONDS s"
