#!/usr/bin/env bash
# Sets everything up, builds the game and plays a match: an embedded server, you, six bots.
# Without a display the match runs headless, the autoplay pilot plays your seat, and it says so.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target brawl brawl-server
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  # Nobody can steer a headless match, so the autoplay pilot takes the human seat.
  echo "play: no display found, so the match runs headless and the autoplay pilot plays your"
  echo "play: seat (the summary follows)."
  exec build/release/apps/brawl/brawl --headless --autoplay "$@"
fi
exec build/release/apps/brawl/brawl "$@"
