#!/bin/sh
# ad_run.sh BRAWL CASE: a headless autoplayed Classic match with the ad network in one state,
# checked through its analytics file and its log.
#   ready       the pilot earns one video: one "ad_user" event, the reward in the log
#   none        no video: the wrapper says so, no "ad_user" event
#   unwritable  an analytics file that cannot be written stops the program, naming it
set -u
brawl=$1
case=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
events="$dir/events.jsonl"

play() {
    "$brawl" --headless --autoplay --seed 3 --frames 1300 --store "$dir/store" \
        --analytics "$events" "$@" >"$dir/out" 2>&1
}
fail() {
    echo "ad_run $case: $1"
    cat "$dir/out"
    exit 1
}
ad_users() {
    grep -c '"event":"ad_user","parameters":{"ad_type":"Rewarded","ad_placement":"Game_Reward"}' "$events"
}

case "$case" in
ready)
    play || fail "the run failed"
    [ "$(ad_users)" = 1 ] || fail "expected one ad_user event"
    grep -q "REWARD" "$dir/out" || fail "no reward"
    ;;
none)
    play --ad-video none || fail "the run failed"
    [ "$(ad_users)" = 0 ] || fail "an ad_user event without a video"
    grep -q "Mediation: no rewarded video is available" "$dir/out" || fail "no unavailability line"
    ;;
unwritable)
    if "$brawl" --headless --frames 1 --store "$dir/store" --analytics "$dir/no/such.jsonl" \
        >"$dir/out" 2>&1; then
        fail "the run went on"
    fi
    grep -q "such.jsonl" "$dir/out" || fail "the file is not named"
    ;;
*)
    echo "ad_run: no case '$case'"
    exit 2
    ;;
esac
