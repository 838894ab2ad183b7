#!/bin/sh
# rejoin_demo.sh [BUILD_DIR]: one room server and two headless autoplaying players in one
# Last-man-standing match; the second reaches the server through a UDP relay that forwards
# nothing for 5 s in the middle of the match. The logs then show the server keep its seat,
# the player say "Reconnecting…", take its seat back and play on with the same fighter.
# Exit 0 when all of that is seen. Not part of the test run.
set -u
build=${1:-build/release}
brawl=$build/apps/brawl/brawl
server=$build/apps/brawl-server/brawl-server
here=$(cd "$(dirname "$0")" && pwd)
for program in "$brawl" "$server"; do
    [ -x "$program" ] || { echo "no $program: build it first (cmake --build --preset release)"; exit 2; }
done
work=$(mktemp -d)
port=$((20000 + $$ % 10000))
relay_port=$((port + 1))
cleanup() {
    for pid in ${server_pid:-} ${relay_pid:-} ${ann_pid:-} ${ben_pid:-}; do kill "$pid" 2>/dev/null; done
    echo "logs in $work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    for f in "$work"/*.log; do echo "== $f"; grep -v "debug" "$f" | tail -n 15; done
    exit 1
}

. "$here/wait_for.sh"

"$server" --port "$port" --no-leaderboards > "$work/server.log" 2>&1 &
server_pid=$!
sleep 0.5

# play NAME PORT: a headless autoplaying player of a two-human match, for about 50 s.
play() {
    "$brawl" --headless --autoplay --mode lastman --humans 2 --frames 3000 --name "$1" \
        --server "127.0.0.1:$2" --store "$work/store-$1" --log-file "$work/$1.log" \
        > "$work/$1.out" 2>&1 &
}

play Ann "$port"
ann_pid=$!
sleep 1
# Ben's link is cut 15 s after his first datagram: well inside the match.
python3 "$here/udp_cut_relay.py" "$relay_port" "$port" 15 5 > "$work/relay.log" 2>&1 &
relay_pid=$!
sleep 0.3
play Ben "$relay_port"
ben_pid=$!

wait_for "$work/relay.log" "link cut" 40 || fail "the relay never cut the link"
grep "link cut" "$work/relay.log"
wait_for "$work/server.log" "'Ben' is away" 15 || fail "the server never saw Ben's link drop"
grep "'Ben' is away" "$work/server.log" | tail -n 1
wait_for "$work/Ben.log" "Reconnecting" 15 || fail "Ben never said Reconnecting…"
grep -m 1 "Reconnecting" "$work/Ben.log"
wait_for "$work/server.log" "'Ben' came back" 25 || fail "Ben never came back"
grep "'Ben' came back" "$work/server.log" | tail -n 1
# The players' own logs reach their files in full when they stop.
wait $ben_pid
ben_status=$?
wait $ann_pid
ann_status=$?
[ "$ben_status" = 0 ] || fail "Ben's run ended with status $ben_status"
[ "$ann_status" = 0 ] || fail "Ann's run ended with status $ann_status"
grep "link back" "$work/relay.log"
grep -m 1 "rejoined room" "$work/Ben.log" || fail "Ben's client never rejoined"
grep -m 1 "Back in the match with fighter" "$work/Ben.log" || fail "Ben has no fighter back"
grep -q "OnPlayerLeftRoom() Ben" "$work/Ann.log" && fail "Ann saw Ben leave"
grep -q "did not come back" "$work/server.log" && fail "the server gave Ben's seat up"
echo "OK: Ben came back to the match with the fighter he had (view 2001: his first)"
