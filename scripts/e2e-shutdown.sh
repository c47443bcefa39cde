#!/usr/bin/env bash
# End-to-end test of the desktop's ways of ending the game: each of SIGTERM, SIGHUP, SIGINT
# and SIGQUIT, and the X server going away, must still leave the values set in the New Game
# dialog and the moved window in the settings file. Each case runs the real game on its own
# Xvfb. Usage: e2e-shutdown.sh <gyrovant executable> <clickfast.wav>
set -euo pipefail
# shellcheck source=testlib.sh
source "$(dirname "$0")/testlib.sh"

exe=$(readlink -f "$1")
wav=$(readlink -f "$2")
unset QT_QPA_PLATFORM

top=$(mktemp -d)
xpid=
pid=
cleanup() {
    [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
    [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
    rm -rf "$top"
}
trap cleanup EXIT
export HOME="$top/home" XDG_RUNTIME_DIR="$top/runtime"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

fail() {
    echo "FAIL ($case): $*" >&2
    [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
    pid=
    [ -n "$xpid" ] && stop_private_x
    return 1
}

start_x() {
    start_private_x "$top" || fail "Xvfb did not start" || return 1
}

# Waits (at most 20 s) for the game to end.
wait_exit() {
    for _ in $(seq 1 100); do
        kill -0 "$pid" 2>/dev/null || { wait "$pid" || true; pid=; return 0; }
        sleep 0.2
    done
    return 1
}

# One run: the dialog sets 7 sectors, letters and friction 91; the window is moved to
# (150, 160) and sized 610 x 490 unless the end comes while the dialog is open.
run_case() { # case how [dialog]
    case=$1
    local how=$2 during_dialog=${3:-}
    local work="$top/$case"
    mkdir -p "$work"
    cp "$exe" "$work/gyrovant"
    cp "$wav" "$work/clickfast.wav"
    printf 'Friction\t98\r\n' >"$work/gyrovant.ini"
    start_x || return 1
    (cd "$work" && exec ./gyrovant) &
    pid=$!
    local dialog
    dialog=$(timeout 20 xdotool search --sync --onlyvisible --name '^Gyrovant$' | head -n 1)
    [ -n "$dialog" ] || { fail "the New Game dialog did not appear"; return 1; }
    local expected
    if [ -n "$during_dialog" ]; then
        # Typed but not confirmed: closing the dialog takes its values all the same.
        focus_key "$dialog" Tab ctrl+a 7 Tab space Tab Tab Tab ctrl+a 9 1
        expected=$(printf '%s\n' 'Friction	91' 'Sectors	7' 'Alpha	1' 'Eliminate	0' 'Revs	6' \
            'WinMainFormLeft	4' 'WinMainFormTop	4' 'WinMainFormWidth	519' 'WinMainFormHeight	464')
    else
        focus_key "$dialog" Tab ctrl+a 7 Tab space Tab Tab Tab ctrl+a 9 1 Return
        local main
        main=$(find_main_window) || { fail "main window did not appear"; return 1; }
        xdotool windowmove --sync "$main" 150 160
        xdotool windowsize --sync "$main" 610 490
        sleep 0.5
        # What is saved must be where the window is at the end. Once, in a Debian 13 root, the
        # window ended at another size than the one asked for; say so when it happens, and
        # hold the file to the window as it really is.
        local x y w h
        read -r x y w h <<<"$(geometry "$main")"
        [ "$x $y $w $h" = "150 160 610 490" ] ||
            echo "note ($case): the window is $w x $h at $x,$y, not 610 x 490 at 150,160" >&2
        expected=$(printf '%s\n' 'Friction	91' 'Sectors	7' 'Alpha	1' 'Eliminate	0' 'Revs	6' \
            "WinMainFormLeft	$x" "WinMainFormTop	$y" "WinMainFormWidth	$w" "WinMainFormHeight	$h")
    fi
    sleep 0.5
    if [ "$how" = display ]; then
        stop_private_x
    else
        kill "-$how" "$pid"
    fi
    wait_exit || { fail "the game did not end"; return 1; }
    [ -n "$xpid" ] && stop_private_x
    local actual
    actual=$(tr -d '\r' <"$work/gyrovant.ini")
    [ "$actual" = "$expected" ] || { fail "settings file differs:"$'\n'"$actual"; return 1; }
    echo "ok: $case"
}

failed=0
for signal in TERM HUP INT QUIT; do
    run_case "SIG$signal" "$signal" || failed=$((failed + 1))
done
run_case "SIGTERM during the dialog" TERM dialog || failed=$((failed + 1))
run_case "display lost" display || failed=$((failed + 1))
[ "$failed" -eq 0 ] || { echo "e2e-shutdown: $failed case(s) failed" >&2; exit 1; }
echo "e2e-shutdown passed"
