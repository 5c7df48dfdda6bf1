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
game_pids=()
cleanup() {
    for pid in "${game_pids[@]}"; do kill "$pid" 2>/dev/null; done
    [[ -n $rooms_pid ]] && kill "$rooms_pid" 2>/dev/null && wait "$rooms_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# start_rooms [ROOMS-OPTION...]: korvalis-rooms on a free port, and an assets folder whose regions
# file points at it ($run_assets).
start_rooms() {
    # The files exist before the service starts: the background job opens them in its own time,
    # and the wait below must not read a file that is not there yet.
    : >"$work/rooms.out"
    : >"$work/rooms.err"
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
    run_assets=$work/assets-$port
    mkdir -p "$run_assets"
    for entry in "$assets"/*; do
        [[ $(basename "$entry") == regions.json ]] || ln -s "$entry" "$run_assets/"
    done
    printf '{ "regions": [ { "name": "local", "address": "127.0.0.1:%s" } ] }\n' "$port" >"$run_assets/regions.json"
    rooms_port=$port
}

stop_rooms() {
    kill "$rooms_pid"
    wait "$rooms_pid" || true
    rooms_pid=
}

# play SCRIPT [ROOMS-OPTION...]
play() {
    local script=$1
    shift
    start_rooms "$@"
    echo "== $script against korvalis-rooms on port $rooms_port"
    KORVALIS_ASSETS=$run_assets "$game" --headless --data-dir "$work/$(basename "$script" .script)" --script "$here/$script"
    stop_rooms
}

# play_together SCRIPT...: one game per script at once, each with its own data folder, against one
# korvalis-rooms. Each game gets at most $together_limit seconds; all must pass. The first script's
# game is the host: its log must say that it stored every visitor's profile before it left.
together_limit=420
play_together() {
    start_rooms
    # A small island: three games load it at once, under the sanitizers too, with their frames well
    # inside the room service's timeouts.
    rm "$run_assets/scenes"
    mkdir "$run_assets/scenes"
    cat >"$run_assets/scenes/BigMap1.json" <<'JSON'
{ "island": { "seed": 11, "size": 200, "spacing": 2, "radius": 70, "coastScale": 60, "beachWidth": 10,
              "inlandRamp": 30, "hillHeight": 8, "hillScale": 50,
              "flats": [ { "x": 10, "z": -5, "radius": 12, "blend": 8, "height": 4 } ],
              "navMesh": { "cellSize": 1.0, "cellHeight": 0.5 } } }
JSON
    echo "== $* together against korvalis-rooms on port $rooms_port"
    local pids=() script
    for script in "$@"; do
        local name
        name=$(basename "$script" .script)
        KORVALIS_ASSETS=$run_assets timeout --kill-after=10 "$together_limit" \
            "$game" --headless --data-dir "$work/$name" --script "$here/$script" >"$work/$name.log" 2>&1 &
        pids+=($!)
        game_pids+=($!)
        sleep 1  # the host first
    done
    local failed=0 i
    for i in "${!pids[@]}"; do
        if ! wait "${pids[$i]}"; then
            failed=1
            echo "-- $(basename "${@:$((i + 1)):1}") failed:" >&2
            tail -n 40 "$work/$(basename "${@:$((i + 1)):1}" .script).log" >&2
        fi
    done
    game_pids=()
    local host_log
    host_log=$work/$(basename "$1" .script).log
    if [[ $failed == 0 ]] && ! grep -q "Stored the profiles of every visitor" "$host_log"; then
        echo "-- the host left without storing every visitor's profile" >&2
        failed=1
    fi
    for script in "$@"; do
        sed "s/^/[$(basename "$script" .script)] /" "$work/$(basename "$script" .script).log"
    done
    stop_rooms
    return "$failed"
}

play host_online.script
play other_version.script --game-version 0.0.0-other
play_together room_host.script room_bob.script room_cat.script
