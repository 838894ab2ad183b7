# Sourced by the scripts that watch programs' logs.
# wait_for FILE TEXT SECONDS: waits until FILE holds TEXT; fails after SECONDS.
wait_for() {
    i=0
    while ! grep -q "$2" "$1" 2>/dev/null; do
        i=$((i + 1))
        [ "$i" -gt $(($3 * 10)) ] && return 1
        sleep 0.1
    done
}
