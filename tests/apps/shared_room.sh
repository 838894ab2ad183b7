#!/bin/sh
# shared_room.sh BRAWL BRAWL_SERVER: three headless players who press play about a second
# apart on one room server meet in one room and play one match for three; a fourth who comes
# once that match is launched gets a room of its own. Every run stops by itself, exit 0.
set -u
brawl=$1
server=$2
port=$((20000 + $$ % 10000))
. "$(dirname "$0")/room_server_run.sh"

# play NAME FRAMES: one headless run in the background; its exit status goes to NAME.status.
play() {
    ( "$brawl" --headless --mode lastman --frames "$2" --server "127.0.0.1:$port" --name "$1" \
          --store "$work/store-$1" --log-file "$work/$1.log" > "$work/$1.out" 2>&1
      echo $? > "$work/$1.status" ) &
}

play Ann 700
sleep 1
play Ben 700
sleep 1
play Cat 700
wait_for "$work/Ann.log" "Send Launch Command" 60 || fail "Ann never launched"
play Dan 400
for name in Ann Ben Cat Dan; do
    wait_for "$work/$name.status" "" 120 || fail "$name did not stop"
    [ "$(cat "$work/$name.status")" = 0 ] || fail "$name stopped with $(cat "$work/$name.status")"
done

for name in Ann Ben Cat; do
    grep -q "'$name' joined room 'room-1'" "$work/server.log" || fail "$name is not in room-1"
    grep -q "3 human seat(s)" "$work/$name.out" || fail "$name's match is not for three"
done
grep -q "room 'room-2' created by 'Dan'" "$work/server.log" || fail "Dan has no room of its own"
grep -q "1 human seat(s)" "$work/Dan.out" || fail "Dan's match is not for one"
echo "shared room: ok"
