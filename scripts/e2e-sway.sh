#!/usr/bin/env bash
# The game under sway (wlroots), headless, driven by keys through wtype. sway offers to draw
# its own caption; the game asks it not to and draws its frame itself, so each dialog floats
# with the one caption, the game's, at the dialog's own size. New Game, then About from the
# menu; Escape closes About and quits. sway refuses to run as root: as root, the compositor
# and the game run as an ordinary user.
# Usage: e2e-sway.sh <gyrovant executable> <clickfast.wav>
set -euo pipefail

# --- Stage 1: a folder of its own, handed to an ordinary user when run as root.
if [ -z "${SWAY_E2E_STAGE:-}" ]; then
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    cp "$(readlink -f "$1")" "$work/gyrovant"
    cp "$(readlink -f "$2")" "$work/clickfast.wav"
    cp "$0" "$work/e2e-sway.sh"
    cp "$(dirname "$0")/testlib.sh" "$work/testlib.sh"
    as_user=()
    if [ "$(id -u)" -eq 0 ]; then
        chown -R nobody:"$(id -gn nobody)" "$work"
        as_user=(runuser -u nobody --)
    fi
    # The sanitizers' settings of an instrumented build go along.
    sanitizers=()
    for name in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS; do
        [ -n "${!name:-}" ] && sanitizers+=("$name=${!name}")
    done
    "${as_user[@]}" env -i PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 SWAY_E2E_STAGE=2 \
        WORK="$work" "${sanitizers[@]}" bash "$work/e2e-sway.sh"
    exit
fi

# --- Stage 2: as the ordinary user.
# shellcheck disable=SC2153 # WORK comes from stage 1
# shellcheck source=testlib.sh
source "$WORK/testlib.sh"
cd "$WORK"
export HOME="$WORK/home" XDG_RUNTIME_DIR="$WORK/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
running=()
game=
cleanup() {
    [ -n "$game" ] && kill -KILL "$game" 2>/dev/null
    stop_running
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    echo "--- sway" >&2
    tail -n 10 "$WORK/sway.log" >&2
    echo "--- game" >&2
    tail -n 20 "$WORK/game.log" >&2
    exit 1
}

echo 'output HEADLESS-1 resolution 1280x800' >"$WORK/config"
WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman sway -c "$WORK/config" \
    >"$WORK/sway.log" 2>&1 &
running+=("$!")
for _ in $(seq 1 100); do
    compgen -G "$XDG_RUNTIME_DIR/sway-ipc.*.sock" >/dev/null && [ -S "$XDG_RUNTIME_DIR/wayland-1" ] &&
        break
    sleep 0.1
done
[ -S "$XDG_RUNTIME_DIR/wayland-1" ] || fail "sway did not start"
SWAYSOCK=$(compgen -G "$XDG_RUNTIME_DIR/sway-ipc.*.sock" | head -n 1)
export SWAYSOCK WAYLAND_DISPLAY=wayland-1
# One keyboard for the whole run: a keyboard that appears with its key loses the key.
wtype -s 1000000 &
running+=("$!")
sleep 0.5

# "floating border width height" of the game's window with this title; empty until it shows.
window() { # title
    swaymsg -t get_tree | /usr/bin/python3 -c '
import json, sys
def walk(node, floating):
    if node.get("name") == sys.argv[1] and node.get("pid"):
        r = node["rect"]
        print("floating" if floating else "tiled", node["border"], r["width"], r["height"])
        raise SystemExit
    for child in node.get("nodes", []):
        walk(child, floating)
    for child in node.get("floating_nodes", []):
        walk(child, True)
walk(json.load(sys.stdin), False)' "$1"
}

# Waits (at most 10 s) until the game's window with this title shows, and prints it; with
# "closed", until it has gone.
wait_window() { # title [closed]
    local found
    for _ in $(seq 1 50); do
        found=$(window "$1")
        if [ -z "${2:-}" ]; then
            [ -n "$found" ] && { echo "$found"; return 0; }
        else
            [ -z "$found" ] && return 0
        fi
        sleep 0.2
    done
    return 1
}

# New Game: 198 x 242 inside the game's frame (3 pixels a side, a 30-pixel caption).
printf '%s\r\n' 'WinMainFormWidth	600' 'WinMainFormHeight	500' >"$WORK/gyrovant.ini"
(cd "$WORK" && exec env QT_QPA_PLATFORM=wayland ./gyrovant) >"$WORK/game.log" 2>&1 &
game=$!
shown=$(wait_window Gyrovant) || fail "the New Game dialog did not show"
[ "$shown" = "floating csd 204 275" ] ||
    fail "New Game: expected a floating 204 x 275 window with its own frame alone, got: $shown"
sleep 0.3
wtype -d 40 -k Return
wait_window Gyrovant closed || fail "Return did not close the New Game dialog"
sleep 0.5
wtype -d 40 -k Menu
sleep 0.5
wtype -d 40 -k Down -k Down -k Down -k Return
shown=$(wait_window About) || fail "About did not open from the menu"
[ "${shown% * *}" = "floating csd" ] ||
    fail "About: expected a floating window with its own frame alone, got: $shown"
sleep 0.3
wtype -d 40 -k Escape
wait_window About closed || fail "Escape did not close About"
sleep 0.3
wtype -d 40 -k Escape
for _ in $(seq 1 50); do
    kill -0 "$game" 2>/dev/null || break
    sleep 0.2
done
kill -0 "$game" 2>/dev/null && fail "the game did not end on Escape"
status=0
wait "$game" || status=$?
game=
[ "$status" -eq 0 ] || fail "the game exited with status $status"
echo "e2e-sway passed"
