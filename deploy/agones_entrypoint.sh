#!/bin/sh
# Runs brawl-server as one game server of an Agones fleet. It learns from the SDK sidecar the
# address and port players reach this pod at (the fleet's directory hands that address out),
# starts the server, tells the sidecar it is ready once the server is up, and reports health
# every few seconds for as long as the server process lives. SIGTERM (a scale-down or a rolling
# update) is passed on, so the server says goodbye to its clients before the pod goes.
#
# Settings, from the pod's environment:
#   BRAWL_DIRECTORY       redis://HOST:PORT of the room directory (required)
#   BRAWL_FLEET_KEY_FILE  the file holding the fleet's join-token key (required; a mounted secret)
#   BRAWL_PORT            the container port the server binds (default 7777)
#   BRAWL_SERVER_ARGS     further brawl-server options, e.g. "--max-clients 8000"
#   AGONES_SDK_HTTP_PORT  set by Agones for the SDK sidecar's REST interface
set -eu

sdk="http://localhost:${AGONES_SDK_HTTP_PORT:-9358}"
port="${BRAWL_PORT:-7777}"
health_seconds=2

fail() {
    echo "brawl-agones: $*" >&2
    exit 1
}

[ -n "${BRAWL_DIRECTORY:-}" ] || fail "BRAWL_DIRECTORY is not set (redis://HOST:PORT)"
[ -r "${BRAWL_FLEET_KEY_FILE:-}" ] || fail "BRAWL_FLEET_KEY_FILE does not name a readable file"

sdk_post() {
    curl -sf -X POST -H 'Content-Type: application/json' -d '{}' "$sdk/$1" > /dev/null
}

# The sidecar knows the pod's public address once the pod is scheduled; ask until it does.
public_address() {
    tries=0
    while [ "$tries" -lt 60 ]; do
        state=$(curl -sf "$sdk/gameserver" || true)
        host=$(printf '%s' "$state" | jq -r '.status.address // empty' 2> /dev/null || true)
        gport=$(printf '%s' "$state" |
            jq -r '.status.ports[]? | select(.name == "game") | .port' 2> /dev/null || true)
        if [ -n "$host" ] && [ -n "$gport" ]; then
            echo "$host:$gport"
            return 0
        fi
        tries=$((tries + 1))
        sleep 1
    done
    return 1
}

advertise=$(public_address) || fail "the SDK sidecar at $sdk gave no public address"

# BRAWL_SERVER_ARGS is split into words on purpose: it holds options, never a path with spaces.
# shellcheck disable=SC2086
brawl-server --bind 0.0.0.0 --port "$port" --advertise "$advertise" \
    --directory "$BRAWL_DIRECTORY" --fleet-key-file "$BRAWL_FLEET_KEY_FILE" \
    --leaderboards /opt/brawl/leaderboards.json --leaderboard-db /var/lib/brawl/leaderboards.sqlite \
    ${BRAWL_SERVER_ARGS:-} &
server=$!
trap 'kill -TERM "$server" 2> /dev/null || true' TERM INT

# A server that exits at once (a bad option, a port in use) is never reported ready.
sleep 1
kill -0 "$server" 2> /dev/null || { wait "$server" || exit $?; exit 1; }
sdk_post ready || fail "the SDK sidecar refused 'ready'"

while kill -0 "$server" 2> /dev/null; do
    sdk_post health || echo "brawl-agones: health report failed" >&2
    sleep "$health_seconds"
done
wait "$server"
