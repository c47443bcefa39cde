#!/usr/bin/env bash
# Starting and quitting leaves the settings file as it was, under Wayland compositors where Qt
# draws the window's frame itself: weston (headless, keys through the weston-keys plugin) and
# mutter (headless, keys through its remote-desktop session). Under each, the game starts five
# times from one folder; Escape closes the New Game dialog and Escape quits. After each run the
# file must be the one written before the first.
# Usage: e2e-restart.sh <gyrovant executable> <clickfast.wav> <weston-keys plugin> [weston|mutter ...]
set -euo pipefail
# shellcheck source=testlib.sh
source "$(dirname "$0")/testlib.sh"

exe=$(readlink -f "$1")
wav=$(readlink -f "$2")
plugin=$(readlink -f "$3")
mutter_keys=$(readlink -f "$(dirname "$0")/../tests/support/MutterKeys.py")
shift 3
compositors=("$@")
[ ${#compositors[@]} -gt 0 ] || compositors=(weston mutter)
runs=5
unset DISPLAY QT_QPA_PLATFORM DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY

top=$(mktemp -d)
# What runs for the current compositor, stopped last to first; a negative id is a process group.
running=()
game=
keys_fd=
stop_all() {
    [ -n "$game" ] && kill -KILL "$game" 2>/dev/null
    game=
    if [ -n "$keys_fd" ]; then
        exec {keys_fd}>&-
        keys_fd=
    fi
    stop_running
}
cleanup() {
    stop_all
    rm -rf "$top"
}
trap cleanup EXIT

failures=0
trail=()
failed() {
    echo "FAIL ($comp): $*" >&2
    failures=$((failures + 1))
}

# Waits (at most 10 s) until the file has a line matching the pattern.
wait_line() { # file pattern
    for _ in $(seq 1 50); do
        grep -qE "$2" "$1" 2>/dev/null && return 0
        sleep 0.2
    done
    return 1
}

start_weston() {
    local fifo="$dir/keys"
    mkfifo "$fifo"
    WESTON_KEYS_FIFO="$fifo" WESTON_KEYS_LOG="$dir/compositor.log" \
        weston --backend=headless-backend.so --use-pixman --socket="$socket" --idle-time=0 \
        --no-config --modules="$plugin" >"$dir/weston.out" 2>&1 &
    running+=("$!")
    wait_line "$dir/compositor.log" '^ready$' && [ -S "$XDG_RUNTIME_DIR/$socket" ] || return 1
    exec {keys_fd}>"$fifo"
}

start_mutter() {
    local fifo="$dir/keys"
    start_session_bus "$dir/bus" || return 1
    running+=("-$session_bus")
    # Releases differ in the switches they still take for a Wayland-only start.
    local help switches=(--headless --virtual-monitor 1280x800 --wayland-display="$socket")
    help=$(mutter --help 2>&1)
    grep -q -- '--wayland ' <<<"$help" && switches+=(--wayland)
    grep -q -- '--no-x11' <<<"$help" && switches+=(--no-x11)
    mutter "${switches[@]}" >"$dir/compositor.log" 2>&1 &
    running+=("$!")
    for _ in $(seq 1 100); do
        [ -S "$XDG_RUNTIME_DIR/$socket" ] && break
        sleep 0.1
    done
    [ -S "$XDG_RUNTIME_DIR/$socket" ] || return 1
    # Debian's own Python, which has the D-Bus module, whatever python3 comes first.
    mkfifo "$fifo"
    /usr/bin/python3 "$mutter_keys" <"$fifo" >"$dir/keys.log" 2>&1 &
    running+=("$!")
    exec {keys_fd}>"$fifo"
    wait_line "$dir/keys.log" '^ready$'
}

# Presses and releases Escape, held briefly as a hand would.
escape() {
    case $comp in
        weston) echo "press 1" >&"$keys_fd"; sleep 0.1; echo "release 1" >&"$keys_fd" ;;
        mutter) echo "press 0xff1b" >&"$keys_fd"; sleep 0.1; echo "release 0xff1b" >&"$keys_fd" ;;
    esac
}

# Waits (at most 10 s) until the game's keyboard has entered n surfaces, by its protocol log.
wait_focus() { # n
    for _ in $(seq 1 50); do
        [ "$(grep -c 'wl_keyboard[@#][0-9]*\.enter(' "$gamedir/game.log")" -ge "$1" ] && return 0
        sleep 0.2
    done
    return 1
}

size_of() { # settings file -> "WxH"
    tr -d '\r' <"$1" | awk -F'\t' '$1 == "WinMainFormWidth" { w = $2 }
        $1 == "WinMainFormHeight" { h = $2 } END { print w "x" h }'
}

run_once() { # n
    : >"$gamedir/game.log"
    (cd "$gamedir" && exec env QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY="$socket" \
        WAYLAND_DEBUG=client ./gyrovant) >"$gamedir/game.log" 2>&1 &
    game=$!
    wait_focus 1 || { failed "run $1: the New Game dialog did not get the keyboard"; return 1; }
    sleep 0.3
    escape
    wait_focus 2 || { failed "run $1: the main window did not get the keyboard"; return 1; }
    sleep 0.3
    escape
    for _ in $(seq 1 50); do
        kill -0 "$game" 2>/dev/null || break
        sleep 0.2
    done
    kill -0 "$game" 2>/dev/null && { failed "run $1: the game did not end on Escape"; return 1; }
    local status=0
    wait "$game" || status=$?
    game=
    # Where it stopped: the last of the game's own protocol log and messages.
    [ "$status" -eq 0 ] || failed "run $1: the game exited with status $status:"$'\n'"$(grep -v '^\[' "$gamedir/game.log" | tail -n 5; tail -n 15 "$gamedir/game.log")"
}

for comp in "${compositors[@]}"; do
    started=$SECONDS
    dir="$top/$comp"
    gamedir="$dir/game"
    mkdir -p "$dir/runtime" "$dir/home" "$gamedir"
    chmod 700 "$dir/runtime"
    export XDG_RUNTIME_DIR="$dir/runtime" HOME="$dir/home"
    socket="gyrovant-restart-$$"
    cp "$exe" "$gamedir/gyrovant"
    cp "$wav" "$gamedir/clickfast.wav"
    ini="$gamedir/gyrovant.ini"
    printf '%s\r\n' 'Sectors	8' 'Alpha	0' 'Eliminate	0' 'Revs	4' 'Friction	4' \
        'WinMainFormLeft	100' 'WinMainFormTop	120' 'WinMainFormWidth	600' \
        'WinMainFormHeight	500' >"$ini"
    cp "$ini" "$dir/before.ini"
    sizes="$(size_of "$ini")"
    if "start_$comp"; then
        for n in $(seq 1 "$runs"); do
            run_once "$n" || break
            sizes+=" -> $(size_of "$ini")"
            cmp -s "$ini" "$dir/before.ini" ||
                failed "run $n changed the settings file:"$'\n'"$(diff <(tr -d '\r' <"$dir/before.ini") <(tr -d '\r' <"$ini") || true)"
        done
    else
        failed "the compositor did not start: $(tail -n 5 "$dir"/*.log "$dir"/*.out 2>/dev/null)"
    fi
    [ -z "$game" ] || failed "game output: $(tail -n 20 "$gamedir/game.log")"
    stop_all
    trail+=("$(printf '%-7s %s' "$comp" "$sizes")")
    echo "($comp: $((SECONDS - started)) s)"
done

echo
echo "stored size, before and after each of $runs runs:"
printf '%s\n' "${trail[@]}"
[ "$failures" -eq 0 ] || { echo "e2e-restart: $failures failure(s)" >&2; exit 1; }
echo "e2e-restart passed"
