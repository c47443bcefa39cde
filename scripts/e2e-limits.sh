#!/usr/bin/env bash
# End-to-end test of the real game on an unlucky machine: a file-size limit, services that
# accept and never answer, an address-space limit, and a second X screen. Each case runs on
# an X server of its own, without a window manager.
# Usage: e2e-limits.sh <gyrovant executable> <clickfast.wav> [sanitized]
set -euo pipefail
# shellcheck source=testlib.sh
source "$(dirname "$0")/testlib.sh"

exe=$(readlink -f "$1")
wav=$(readlink -f "$2")
sanitized=${3:-}
unset QT_QPA_PLATFORM

top=$(mktemp -d)
xpid='' game='' case='' stopped_bus=''
running=()
cleanup() {
    [ -n "$game" ] && kill -KILL "$game" 2>/dev/null
    [ -n "$stopped_bus" ] && kill -CONT "$stopped_bus" 2>/dev/null
    stop_running
    [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
    wait 2>/dev/null || true
    rm -rf "$top"
}
trap cleanup EXIT
export HOME="$top/home" XDG_RUNTIME_DIR="$top/runtime"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

failures=0
failed() {
    echo "FAIL ($case): $*" >&2
    failures=$((failures + 1))
}

start_x() { # [screen options...]
    start_private_x "$top" "$@" || { failed "Xvfb did not start"; return 1; }
}

# A folder of its own for the case, with the game, its click and the settings text given.
new_case() { # name settings-text
    case=$1
    failures_before=$failures
    work="$top/$(tr -c 'a-zA-Z0-9\n' _ <<<"$1")"
    mkdir -p "$work"
    cp "$exe" "$work/gyrovant"
    cp "$wav" "$work/clickfast.wav"
    printf '%b' "$2" >"$work/gyrovant.ini"
}

# Starts the game in the case's folder under the shell limits given ("ulimit" arguments).
start_game() { # [ulimit-arguments]
    local limits=${1:-}
    # shellcheck disable=SC2086 # the limits are words
    (cd "$work" && { [ -z "$limits" ] || ulimit $limits; } && exec ./gyrovant 2>"$work/stderr") &
    game=$!
}

# Escape at the main window, then waits (at most 20 s) for the game to end; sets status to
# its exit status, or to "running" when it did not end.
quit_game() { # main
    xdotool windowfocus --sync "$1" key Escape 2>/dev/null || true
    for _ in $(seq 1 100); do
        kill -0 "$game" 2>/dev/null || break
        sleep 0.2
    done
    status=running
    if kill -0 "$game" 2>/dev/null; then
        kill -KILL "$game"
        wait "$game" 2>/dev/null || true
    else
        status=0
        wait "$game" || status=$?
    fi
    game=
}

# Says the case passed, unless it failed.
passed() { # [detail]
    [ "$failures" -gt "$failures_before" ] || echo "ok: $case${1:+ ($1)}"
}

# --- A file-size limit smaller than the settings file: no signal ends the game; the save
# fails like any other, with one line, and leaves the old file byte for byte and no temporary
# behind. Both ways of saving: replacing the file, and writing it in place (a file with a
# second name). A sound server runs, whose client library would size a pool of shared memory.
fsize_case() { # how
    local text='Sectors\t8\r\n' i
    for i in $(seq 1 80); do text+="Extra$i\tsome value to make the file large\r\n"; done
    new_case "file-size limit, $1" "$text"
    [ "$1" = "in place" ] && ln "$work/gyrovant.ini" "$work/other-name.ini"
    cp "$work/gyrovant.ini" "$work/before.ini"
    start_x || return 1
    start_game "-f 1"
    local main
    main=$(pass_new_game_dialog) || { failed "no window: $(cat "$work/stderr")"; stop_private_x; return 1; }
    # A spin makes clicks, so the sound library connects.
    xdotool windowfocus --sync "$main" key 3
    sleep 1
    quit_game "$main"
    stop_private_x
    [ "$status" = 0 ] || failed "the game ended with $status: $(cat "$work/stderr")"
    cmp -s "$work/gyrovant.ini" "$work/before.ini" || failed "the settings file changed"
    local left
    left=$(find "$work" -name '*.tmp-*' | wc -l)
    [ "$left" -eq 0 ] || failed "$left temporary file(s) left behind"
    # One line of the game's own (a library may add its own).
    { [ "$(grep -c '^gyrovant:' "$work/stderr")" -eq 1 ] && grep -q '^gyrovant: settings not saved' "$work/stderr"; } ||
        failed "said: $(cat "$work/stderr")"
    passed
}
start_sound_server "$top/sound" || { echo "FAIL: the sound server did not start" >&2; exit 1; }
running+=("$sound_server")
fsize_case replaced || true
fsize_case "in place" || true
stop_running

# --- Buses that take a connection and never answer: a stopped session bus, and sockets that
# nobody serves (for the session bus, and for the accessibility bus named directly). The game
# starts and ends as usual, and says once that it runs without the bus.
stopped_session_bus() {
    start_session_bus "$work/bus-address" || return 1
    running+=("-$session_bus")
    kill -STOP "$session_bus"
    stopped_bus=$session_bus
    address=$DBUS_SESSION_BUS_ADDRESS
}
# A socket that takes connections and never accepts one.
never_served() {
    python3 -c 'import socket, sys, time
s = socket.socket(socket.AF_UNIX); s.bind(sys.argv[1]); s.listen(8); time.sleep(600)' "$work/bus" &
    running+=("$!")
    for _ in $(seq 1 50); do
        [ -S "$work/bus" ] && break
        sleep 0.1
    done
    address="unix:path=$work/bus"
}
stop_buses() {
    # A stopped process ends only once it goes on.
    [ -z "$stopped_bus" ] || kill -CONT "$stopped_bus"
    stopped_bus=
    stop_running
}
silent_bus_case() { # name variable setup-function
    new_case "$1" 'Sectors\t5\r\n'
    start_x || return 1
    local address='' started=$SECONDS main
    "$3" || { failed "the bus did not start"; stop_private_x; return 1; }
    export "$2=$address"
    start_game
    unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS
    main=$(pass_new_game_dialog) || {
        failed "no window: $(cat "$work/stderr")"
        stop_private_x
        stop_buses
        return 1
    }
    echo "($case: the main window after $((SECONDS - started)) s)"
    quit_game "$main"
    stop_private_x
    stop_buses
    [ "$status" = 0 ] || failed "the game ended with $status: $(cat "$work/stderr")"
    grep -q $'^Sectors\t5\r$' "$work/gyrovant.ini" || failed "the settings were not saved"
    [ "$(grep -c 'does not answer' "$work/stderr")" -eq 1 ] || failed "said: $(cat "$work/stderr")"
    passed
}
silent_bus_case "stopped session bus" DBUS_SESSION_BUS_ADDRESS stopped_session_bus || true
silent_bus_case "session bus nobody serves" DBUS_SESSION_BUS_ADDRESS never_served || true
silent_bus_case "accessibility bus nobody serves" AT_SPI_BUS_ADDRESS never_served || true

# --- An address-space limit too small for some thread Qt starts: the game never waits for
# ever. It either runs and ends on Escape, or ends by itself and says why (here one line of
# its own; elsewhere the system loader, or a library that aborts where no thread can be had,
# may speak first). (A sanitized build reserves terabytes of shadow memory and cannot run
# under any such limit.)
space_case() { # limit in KiB
    new_case "address space of $1 KiB" 'Sectors\t5\r\n'
    start_x || return 1
    start_game "-v $1"
    local main='' said
    for _ in $(seq 1 50); do
        main=$(xdotool search --onlyvisible --name '^Gyrovant$' 2>/dev/null | head -n 1)
        if [ -n "$main" ] || ! kill -0 "$game" 2>/dev/null; then break; fi
        sleep 0.2
    done
    if [ -n "$main" ]; then
        xdotool windowfocus --sync "$main" key Return 2>/dev/null || true
        main=$(find_main_window) || main=none
    fi
    quit_game "${main:-none}"
    stop_private_x
    said=$(grep -c . "$work/stderr" || true)
    if [ "$status" = running ]; then
        failed "the game waited for ever: $(cat "$work/stderr")"
    elif [ "$status" != 0 ] && [ "$said" = 0 ]; then
        failed "the game ended with $status, saying nothing"
    fi
    passed "ended with $status${main:+ after its window showed}: $(head -n 1 "$work/stderr")"
}
if [ -z "$sanitized" ]; then
    space_case 90000 || true
    space_case 120000 || true
fi

# --- Two X screens: the game's desktop is the screen it opens on. A window stored beyond its
# width and height comes back to its top-left corner, as on any desktop that small, and is
# saved there; the other screen's size counts for nothing.
new_case "two X screens" 'WinMainFormLeft\t1300\r\nWinMainFormTop\t700\r\nWinMainFormWidth\t519\r\nWinMainFormHeight\t464\r\n'
if start_x -screen 0 800x600x24 -screen 1 1920x1080x24; then
    start_game
    if main=$(pass_new_game_dialog); then
        read -r x y w h <<<"$(geometry "$main")"
        quit_game "$main"
        [ "$status" = 0 ] || failed "the game ended with $status: $(cat "$work/stderr")"
        [ "$x $y $w $h" = "0 0 519 464" ] || failed "the window is ${w}x$h at $x,$y, not wholly on the 800x600 screen"
        saved=$(grep '^WinMainForm' "$work/gyrovant.ini" | tr -d '\r' | cut -f 2 | tr '\n' ' ')
        [ "$saved" = "0 0 519 464 " ] || failed "saved $saved"
        passed "shown at $x,$y"
    else
        failed "no window: $(cat "$work/stderr")"
    fi
    stop_private_x
fi

[ "$failures" -eq 0 ] || { echo "e2e-limits: $failures failure(s)" >&2; exit 1; }
echo "e2e-limits passed"
