#!/usr/bin/env bash
# Writes a small gallery of the game's screens (the splash, the menu, the loading screen, a
# Classic match with its minions, an Arena carry about to throw, the end screen), drawn off
# screen, so that a change of look can be compared picture by picture:
#     scripts/screenshots.sh [FOLDER]     (default: build/gallery)
# It uses the dev build (BRAWL names another program) and runs under xvfb-run when no display
# is set. Each picture comes from a seeded solo run with a fresh settings store; a run that
# fails leaves its log next to where its picture would be.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build/gallery}
brawl=${BRAWL:-$root/build/dev/apps/brawl/brawl}
[ -x "$brawl" ] || { echo "screenshots: no program at $brawl (build it first)" >&2; exit 1; }
mkdir -p "$out"
stores=$(mktemp -d)
trap 'rm -rf "$stores"' EXIT

display=()
if [ -z "${DISPLAY:-}" ]; then display=(xvfb-run -a -s '-screen 0 1280x720x24'); fi

failed=0
shoot() {
    local name=$1
    shift
    if "${display[@]}" "$brawl" --store "$stores/$name" --name Sam --seed 5 "$@" \
        --screenshot "$out/$name.png" >"$out/$name.log" 2>&1; then
        rm -f "$out/$name.log"
        echo "screenshots: $out/$name.png"
    else
        echo "screenshots: $name failed, see $out/$name.log" >&2
        failed=1
    fi
}

shoot splash --scene Splash --frames 5
shoot menu --scene Match-Launcher --frames 30
shoot loading --scene Loading --frames 40
shoot classic-minions --mode classic --autoplay --frames 1500
shoot arena-throw --mode arena --autoplay --frames 1100
shoot end-screen --mode classic --autoplay --frames 7500
exit $failed
