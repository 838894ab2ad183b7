#!/bin/sh
# broken_data.sh BRAWL DATA CASE: runs the game program against a copy of the data folder with
# one kind of damage and checks that it stops with a non-zero exit status naming the file and
# the field. Cases:
#   spawn        a bad field in the fighter's template, met when the fighters are spawned
#   match-scene  a position of 3e38 in the match scene, met when the match is loaded
#   check        --check-data over several broken files names each of them
#   sound        --check-data over the shipped data finds nothing
#   splash       a bad field in the splash scene, met at start
#   loading      a bad field in the scene "Loading", met when the splash brings it in
set -u
brawl=$1
data=$2
case_name=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -R "$data" "$work/data"
copy="$work/data"

break_fighter() { sed -i 's/"radius": 1.25,/"radius": "big",/' "$copy/templates/Fighter.json"; }
break_match_scene() {
    sed -i '0,/"objects": \[/s//"objects": [{"name": "Far", "position": [3e38, 0, 0]},/' \
        "$copy/scenes/Match-Room for 1.json"
}
break_controller() { sed -i '0,/"length": 1.6/s//"length": 1e300/' "$copy/controllers/minion.json"; }
break_materials() { sed -i '0,/0.93,/s//"red",/' "$copy/materials.json"; }
break_leaderboards() { sed -i 's/"maxScore": 503/"maxScore": "lots"/' "$copy/leaderboards.json"; }
break_splash() { sed -i 's/"pushAppId": "[^"]*"/"pushAppId": 7/' "$copy/scenes/Splash.json"; }
break_loading() { sed -i '0,/"bar": "Bar"/s//"bar": 5/' "$copy/scenes/Loading.json"; }
break_text() { printf 'Esc\033ape\n\377\n' >> "$copy/text/Name.txt"; }

# expect STATUS-KIND TEXT...: the run's exit status is zero or non-zero, and its error output
# holds each TEXT.
expect() {
    kind=$1
    shift
    if [ "$kind" = fails ] && [ "$status" -eq 0 ]; then
        echo "FAIL: exit status 0, expected non-zero"
        cat "$work/err"
        exit 1
    fi
    if [ "$kind" = passes ] && [ "$status" -ne 0 ]; then
        echo "FAIL: exit status $status, expected 0"
        cat "$work/err"
        exit 1
    fi
    for text in "$@"; do
        if ! grep -qF "$text" "$work/err"; then
            echo "FAIL: the error output does not name: $text"
            cat "$work/err"
            exit 1
        fi
    done
    echo "ok: $case_name"
}

run() {
    "$brawl" --data "$copy" --store "$work/store" --log-level off "$@" >"$work/out" 2>"$work/err"
    status=$?
}

case $case_name in
spawn)
    break_fighter
    run --headless --mode lastman --frames 1200 --seed 1
    expect fails "templates/Fighter.json: root.components[6] (SphereCollider).radius"
    ;;
match-scene)
    break_match_scene
    run --headless --mode lastman --frames 1200 --seed 1
    expect fails "scenes/Match-Room for 1.json: objects[0].position"
    ;;
check)
    break_fighter
    break_match_scene
    break_controller
    break_materials
    break_text
    break_leaderboards
    run --check-data
    expect fails "templates/Fighter.json: root.components[6] (SphereCollider).radius" \
        "scenes/Match-Room for 1.json: objects[0].position" \
        "controllers/minion.json: states[0].length" "materials.json: FighterRed" \
        "text/Name.txt: line" "leaderboards.json: boards[0]: maxScore"
    ;;
sound)
    run --check-data
    expect passes
    ;;
splash)
    break_splash
    run --headless --frames 10
    expect fails "scenes/Splash.json: objects[1].components[0] (splashScript).pushAppId"
    ;;
loading)
    break_loading
    run --headless
    expect fails "scenes/Loading.json: objects[0].components[2] (Loading).bar"
    ;;
*)
    echo "unknown case $case_name"
    exit 2
    ;;
esac
