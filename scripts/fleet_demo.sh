#!/usr/bin/env bash
# Three brawl-server processes as one fleet on loopback, sharing a room directory in a Redis
# of their own:
#     scripts/fleet_demo.sh            (about two minutes; not part of the test run)
# 1,200 light swarm clients (brawl-fleet-swarm) fill 300 rooms of four through the three
# servers, and three headless game clients, one on each server, meet in one match; then one
# server is killed with SIGKILL. Its rooms vanish from the directory within the entries' time
# to live (6 s) while the other rooms play on and new matches keep being made. It uses the
# release build (BUILD names another build folder), keeps its logs when KEEP is set, and exits
# 1 when any of that fails.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build/release}
server=$build/apps/brawl-server/brawl-server
swarm=$build/tools/fleet_swarm/brawl-fleet-swarm
brawl=$build/apps/brawl/brawl
for program in "$server" "$swarm" "$brawl"; do
    [ -x "$program" ] || { echo "fleet demo: no program at $program (build it first)" >&2; exit 1; }
done
command -v redis-server > /dev/null || { echo "fleet demo: redis-server is missing (scripts/setup.sh)" >&2; exit 1; }

rooms=300
clients=$((rooms * 4))
ttl_seconds=6
base_port=$((27800 + $$ % 100 * 10))
redis_port=$((base_port + 9))
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null || true; done
    wait 2> /dev/null || true
    if [ -n "${KEEP:-}" ]; then echo "fleet demo: logs kept in $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT

say() { echo "fleet demo $(date +%H:%M:%S): $*"; }
fail() {
    say "FAIL: $*"
    for f in "$work"/*.log; do echo "== $f"; tail -n 15 "$f"; done
    exit 1
}
redis() { redis-cli -p "$redis_port" "$@"; }
# Rooms listed in the directory, by the id of the server holding them.
rooms_by_server() {
    redis --scan --pattern 'brawl:room:*' | sed 's/^/HGET /; s/$/ server/' |
        redis | sort | uniq -c | awk '{printf "%s %s  ", $2, $1} END {print ""}'
}
rooms_of() { redis --scan --pattern 'brawl:room:*' | sed 's/^/HGET /; s/$/ server/' | redis | grep -c "^$1\$" || true; }
playing() { tail -n 1 "$work/swarm.log" | sed -n 's/.*: \([0-9]*\) rooms playing.*/\1/p'; }
made() { tail -n 1 "$work/swarm.log" | sed -n 's/.* \([0-9]*\) matches made.*/\1/p'; }

say "Redis on port $redis_port (nothing kept on disk)"
redis-server --port "$redis_port" --bind 127.0.0.1 --save '' --appendonly no --dir "$work" \
    > "$work/redis.log" 2>&1 &
pids+=($!)
until redis ping > /dev/null 2>&1; do sleep 0.1; done

# The fleet's key: random, in a file only this user reads; the servers log its fingerprint.
umask 077
od -An -tx1 -N32 /dev/urandom | tr -d ' \n' > "$work/fleet.key"
umask 022

servers=()
for i in 1 2 3; do
    port=$((base_port + i))
    "$server" --port "$port" --directory "redis://127.0.0.1:$redis_port" \
        --fleet-key-file "$work/fleet.key" --no-leaderboards --max-per-address 0 --stats 10 \
        > "$work/server-$i.log" 2>&1 &
    pids+=($!)
    server_pid[$i]=$!
    servers+=("127.0.0.1:$port")
done
sleep 1
for i in 1 2 3; do
    grep -q "fleet: server" "$work/server-$i.log" || fail "server $i did not join the fleet"
    server_id[$i]=$(sed -n 's/.*fleet: server \([0-9a-f]*\) at.*/\1/p' "$work/server-$i.log")
done
say "servers ${servers[*]} as ${server_id[*]}"

"$swarm" --servers "$(IFS=,; echo "${servers[*]}")" --clients "$clients" --threads 4 \
    --match-seconds 45 --seconds 110 > "$work/swarm.log" 2>&1 &
pids+=($!)
swarm_pid=$!

# Three game clients press Play on three different servers at once: the fleet seats them in
# one room, two of them sent on by their server.
for i in 1 2 3; do
    "$brawl" --headless --autoplay --mode lastman --humans 3 --frames 3600 \
        --server "${servers[$((i - 1))]}" --name "Player$i" --store "$work/store-$i" \
        --log-file "$work/brawl-$i.client.log" > "$work/brawl-$i.log" 2>&1 &
    pids+=($!)
    brawl_pid[$i]=$!
done

for _ in $(seq 60); do
    sleep 1
    [ "$(playing)" -ge "$rooms" ] 2> /dev/null && break
done
say "$(tail -n 1 "$work/swarm.log")"
[ "$(playing)" -ge "$rooms" ] || fail "the swarm did not fill $rooms rooms"
say "directory: $(rooms_by_server)"

# The game clients' match is in a room named after the server that holds it; the victim is
# another, so that their match plays on.
# (The servers' logs are read: they write each line at once.)
joined() { cat "$work"/server-*.log | grep -o "'Player[1-3]' joined room '[^']*'" || true; }
for _ in $(seq 60); do
    [ "$(joined | wc -l)" -ge 3 ] && break
    sleep 0.5
done
match_room=$(joined | head -n 1 | sed "s/.*joined room '\([^']*\)'/\1/")
[ -n "$match_room" ] || fail "the game clients did not reach a room"
say "the game clients are in room '$match_room'"
victim=""
for i in 3 2 1; do [[ "$match_room" == "room-${server_id[$i]}-"* ]] || victim=$i; done
say "SIGKILL to server $victim (${server_id[$victim]}), which lists $(rooms_of "${server_id[$victim]}") rooms"
made_at_kill=$(made)
kill -KILL "${server_pid[$victim]}"
killed_at=$(date +%s.%N)
vanished=""
for _ in $(seq 100); do
    sleep 0.1
    if [ "$(rooms_of "${server_id[$victim]}")" = 0 ]; then
        vanished=$(echo "$(date +%s.%N) - $killed_at" | bc)
        break
    fi
done
[ -n "$vanished" ] || fail "the killed server's rooms are still listed after 10 s"
say "the killed server's rooms left the directory after $(printf %.1f "$vanished") s (time to live ${ttl_seconds} s)"
say "directory: $(rooms_by_server)"
[ "$(echo "$vanished <= $ttl_seconds + 0.5" | bc)" = 1 ] || fail "that is beyond the time to live"

for _ in 1 2 3 4; do
    sleep 5
    say "$(tail -n 1 "$work/swarm.log")"
done
made_after=$(made)
[ "$made_after" -gt "$made_at_kill" ] || fail "no match was made after the kill"
say "$((made_after - made_at_kill)) matches made since the kill; directory: $(rooms_by_server)"
for i in 1 2 3; do
    [ "$i" = "$victim" ] || kill -0 "${server_pid[$i]}" 2> /dev/null || fail "server $i stopped"
done

for i in 1 2 3; do wait "${brawl_pid[$i]}" || true; done
for i in 1 2 3; do
    seats=$(grep -o '[0-9] human seat(s)' "$work/brawl-$i.log" | head -n 1 || true)
    say "game client $i: ${seats:-no match summary}"
done
for i in 1 2 3; do
    grep -q "moving there" "$work/brawl-$i.client.log" && say "game client $i was sent on to the room's server"
done
kill "$swarm_pid" 2> /dev/null || true
say "ok"
