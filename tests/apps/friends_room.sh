#!/bin/sh
# friends_room.sh BRAWL BRAWL_SERVER: a headless player makes a private room and prints its
# code; a friend who joins with that code plays one match with it for two, while a stranger
# pressing play meanwhile gets a room of its own; a wrong code stops the run non-zero, naming
# the refusal, and a code of the wrong form is refused by the options.
set -u
brawl=$1
server=$2
port=$((30000 + $$ % 10000))
server_args=--no-leaderboards
. "$(dirname "$0")/room_server_run.sh"

# play NAME FRAMES ARGS...: one headless run in the background; its exit status goes to
# NAME.status.
play() {
    name=$1
    frames=$2
    shift 2
    ( "$brawl" --headless --mode lastman --frames "$frames" --server "127.0.0.1:$port" \
          --name "$name" --store "$work/store-$name" --log-file "$work/$name.log" "$@" \
          > "$work/$name.out" 2> "$work/$name.err"
      echo $? > "$work/$name.status" ) &
}

"$brawl" --headless --server "127.0.0.1:$port" --join-code "K7Q" > "$work/bad.out" 2>&1 &&
    fail "a code of the wrong form was taken"
grep -q "not a room code" "$work/bad.out" || fail "the wrong form is not named"

play Ann 1800 --create-private
wait_for "$work/Ann.out" "^room code: [A-Z2-9]\{6\}$" 60 || fail "Ann printed no room code"
code=$(sed -n 's/^room code: //p' "$work/Ann.out" | head -n 1)
play Sam 400
wait_for "$work/Sam.log" "joined room" 60 || fail "Sam found no room"
wrong=AAAAAA
[ "$code" = "$wrong" ] && wrong=BBBBBB
play Eve 400 --join-code "$wrong"
play Ben 1500 --join-code "$(echo "$code" | tr 'A-Z' 'a-z')"
for name in Ann Ben Sam Eve; do
    wait_for "$work/$name.status" "" 120 || fail "$name did not stop"
done
for name in Ann Ben Sam; do
    [ "$(cat "$work/$name.status")" = 0 ] || fail "$name stopped with $(cat "$work/$name.status")"
done
[ "$(cat "$work/Eve.status")" != 0 ] || fail "Eve's wrong code ended in success"
grep -q "the room code was refused: No room with this code" "$work/Eve.err" ||
    fail "Eve's refusal is not named"

grep -q "room 'room-1' created by 'Ann' for 4 players, private" "$work/server.log" ||
    fail "Ann made no private room"
grep -q "'Ben' joined room 'room-1'" "$work/server.log" || fail "Ben is not in Ann's room"
grep -q "'Sam' joined room 'room-1'" "$work/server.log" && fail "Sam was put in the private room"
grep -q "$code" "$work/server.log" && fail "the server logged the code"
for name in Ann Ben; do
    grep -q "2 human seat(s)" "$work/$name.out" || fail "$name's match is not for two"
done
grep -q "1 human seat(s)" "$work/Sam.out" || fail "Sam's match is not for one"
echo "friends room: ok"
