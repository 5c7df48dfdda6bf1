#!/usr/bin/env bash
# Plays the real game by driver scripts against the real room service on loopback:
#   against_rooms.sh KORVALIS KORVALIS-ROOMS ASSETS
# Each run starts korvalis-rooms on a free port and points the game's regions file at it through a
# copy of the assets folder whose other entries link to the real ones.
set -euo pipefail
game=$1 rooms=$2 assets=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)
rooms_pid=
cleanup() {
    [[ -n $rooms_pid ]] && kill "$rooms_pid" 2>/dev/null && wait "$rooms_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# play SCRIPT [ROOMS-OPTION...]
play() {
    local script=$1
    shift
    "$rooms" --port 0 "$@" >"$work/rooms.out" 2>"$work/rooms.err" &
    rooms_pid=$!
    local port=
    for _ in $(seq 100); do
        port=$(sed -n 's/^korvalis-rooms listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/rooms.out")
        [[ -n $port ]] && break
        sleep 0.1
    done
    if [[ -z $port ]]; then
        echo "korvalis-rooms did not start:" >&2
        cat "$work/rooms.err" >&2
        return 1
    fi
    local run=$work/$(basename "$script" .script)
    mkdir -p "$run/assets"
    for entry in "$assets"/*; do
        [[ $(basename "$entry") == regions.json ]] || ln -s "$entry" "$run/assets/"
    done
    printf '{ "regions": [ { "name": "local", "address": "127.0.0.1:%s" } ] }\n' "$port" >"$run/assets/regions.json"
    echo "== $script against korvalis-rooms on port $port"
    KORVALIS_ASSETS=$run/assets "$game" --headless --data-dir "$run/data" --script "$here/$script"
    kill "$rooms_pid"
    wait "$rooms_pid" || true
    rooms_pid=
}

play host_online.script
play other_version.script --game-version 0.0.0-other
