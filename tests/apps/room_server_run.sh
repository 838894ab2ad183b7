# Sourced by the program tests that play on a room server: after `server=... port=...
# [server_args=...]` it gives a work folder (removed at exit with the server), fail TEXT
# (prints the logs and stops non-zero) and wait_for FILE TEXT SECONDS, and starts the server.
work=$(mktemp -d)
cleanup() {
    [ -n "${server_pid:-}" ] && kill "$server_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    for f in "$work"/*.log "$work"/*.out "$work"/*.err; do
        [ -f "$f" ] && { echo "== $f"; tail -n 20 "$f"; }
    done
    exit 1
}

. "$(dirname "$0")/../../scripts/wait_for.sh"

# shellcheck disable=SC2086 # server_args holds several words
"$server" --port "$port" ${server_args:-} > "$work/server.log" 2>&1 &
server_pid=$!
sleep 0.5
