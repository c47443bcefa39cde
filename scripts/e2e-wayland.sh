#!/usr/bin/env bash
# End-to-end test under a Wayland compositor: the real game runs natively (Qt's wayland
# platform) in weston's headless backend. The headless backend has no input devices, so the
# weston-keys test plugin adds a keyboard seat whose keys come from a FIFO: the game receives
# ordinary wl_keyboard events from the compositor. The plugin also logs which window holds
# the keyboard focus; weston's screenshooter takes the output's pictures.
# Usage: e2e-wayland.sh <gyrovant executable> <clickfast.wav> <weston-keys plugin>
# E2E_SHOTS=<dir> keeps the screenshots.
set -euo pipefail

exe=$(readlink -f "$1")
wav=$(readlink -f "$2")
plugin=$(readlink -f "$3")

work=$(mktemp -d)
weston_pid=
game_pid=
cleanup() {
    [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
    [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# A private runtime directory and socket: nothing is shared with a session or another test.
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
socket="gyrovant-e2e-$$"
fifo="$work/keys"
log="$work/compositor.log"
mkfifo "$fifo"
# Held open here too, so a key written after the compositor died does not block the test: the
# wait after it fails instead.
exec 3<>"$fifo"
: >"$log"
shots="${E2E_SHOTS:-$work/shots}"
mkdir -p "$shots" "$work/game" "$work/home"

fail() {
    echo "FAIL: $*" >&2
    echo "--- compositor log" >&2
    cat "$log" >&2
    kill -0 "$weston_pid" 2>/dev/null || { echo "--- weston ended:" >&2; tail -n 20 "$work/weston.out" >&2; }
    echo "--- game output" >&2
    tail -n 60 "$work/game.out" >&2 2>/dev/null || true
    exit 1
}

WESTON_KEYS_FIFO="$fifo" WESTON_KEYS_LOG="$log" \
    weston --backend=headless-backend.so --use-pixman --socket="$socket" --idle-time=0 --no-config \
    --debug --modules="$plugin" >"$work/weston.out" 2>&1 &
weston_pid=$!
for _ in $(seq 1 50); do
    grep -q '^ready$' "$log" && [ -S "$XDG_RUNTIME_DIR/$socket" ] && break
    sleep 0.2
done
[ -S "$XDG_RUNTIME_DIR/$socket" ] || fail "weston did not start"

# Evdev key codes.
declare -A code=([Escape]=1 [5]=6 [Tab]=15 [Return]=28 [ctrl]=29 [a]=30 [g]=34 [c]=46
    [shift]=42 [F10]=68 [Up]=103 [Down]=108 [Menu]=127)

# Types keys: a name, or modifier+name. Each key is held briefly, as a hand would: a pop-up's
# grab must name the serial of the latest key event, so a release sent at once would void it.
keys() {
    local k mod
    for k in "$@"; do
        mod=
        if [[ $k == *+* ]]; then
            mod=${code[${k%%+*}]}
            k=${k#*+}
        fi
        [ -n "$mod" ] && echo "press $mod" >"$fifo"
        echo "press ${code[$k]}" >"$fifo"
        sleep 0.1
        echo "release ${code[$k]}" >"$fifo"
        [ -n "$mod" ] && echo "release $mod" >"$fifo"
        sleep 0.05
    done
}

focus_count() { grep -c '^focus ' "$log" || true; }

# Waits (at most 10 s) for a focus change after the given count to a window whose title
# matches; prints "x y w h" of its window geometry.
wait_focus() {
    local after=$1 title=$2 line
    for _ in $(seq 1 50); do
        line=$(grep '^focus ' "$log" | tail -n +$((after + 1)) | grep -E "^focus -?[0-9]+ -?[0-9]+ [0-9]+ [0-9]+ $title\$" | tail -n 1 || true)
        if [ -n "$line" ]; then
            echo "$line" | awk '{ print $2, $3, $4, $5 }'
            return 0
        fi
        sleep 0.2
    done
    return 1
}

# Writes the output's picture to shots/<name>.png, taken by weston's own screenshooter, which
# weston allows any client under --debug.
shot() {
    local dir="$work/shot" taken
    rm -rf "$dir"
    mkdir "$dir"
    (cd "$dir" && XDG_PICTURES_DIR="$dir" WAYLAND_DISPLAY="$socket" timeout 10 weston-screenshooter) \
        >"$work/shooter.out" 2>&1 || { cat "$work/shooter.out" >&2; fail "no picture from the compositor"; }
    taken=$(find "$dir" -name '*.png' | head -n 1)
    [ -n "$taken" ] || fail "no picture from the compositor"
    mv "$taken" "$shots/$1.png"
}

# Pixels of one colour in a region of a picture.
count_colour() { # name x y w h colour
    convert "$shots/$1.png" -crop "$4x$5+$2+$3" +repage txt:- | grep -ci "$6" || true
}

alive() { kill -0 "$game_pid" 2>/dev/null; }

# The stored position cannot be applied under Wayland; the stored size must come back.
cp "$exe" "$work/game/gyrovant"
cp "$wav" "$work/game/clickfast.wav"
ini="$work/game/gyrovant.ini"
printf '%s\r\n' 'Friction	98' 'WinMainFormLeft	100' 'WinMainFormTop	120' \
    'WinMainFormWidth	600' 'WinMainFormHeight	500' >"$ini"

# Started as a launcher starts it, with an activation token: showing its first window, the
# game must activate it with that token, which ends the launcher's startup notification.
token="gyrovant-e2e-$$"
before=$(focus_count)
# The client's protocol log shows what the game asks of the compositor.
(cd "$work/game" && exec env -u DISPLAY QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY="$socket" \
    WAYLAND_DEBUG=client XDG_ACTIVATION_TOKEN="$token" HOME="$work/home" ./gyrovant) >"$work/game.out" 2>&1 &
game_pid=$!

# The New Game dialog comes first and takes the keys: sectors 5, then Enter starts.
wait_focus "$before" 'Gyrovant' >/dev/null || fail "the New Game dialog did not appear"
for _ in $(seq 1 25); do
    grep -qxF "activate $token" "$log" && break
    sleep 0.2
done
grep -qxF "activate $token" "$log" || fail "the game did not activate its window with its token"
shot new-game
before=$(focus_count)
keys Tab ctrl+a 5 Return
read -r wx wy ww _ < <(wait_focus "$before" '.*') || fail "the main window did not get the keys"
alive || fail "the game ended after the New Game dialog"

# The badge's corner is empty before the first spin; C spins to the yellow sector.
shot before-spin
[ "$(count_colour before-spin $((wx + ww - 60)) "$wy" 60 90 '#FFFF00')" -eq 0 ] ||
    fail "a badge shows before any spin"
keys c
spun=0
for i in $(seq 1 40); do
    shot "spin-$i"
    if [ "$(count_colour "spin-$i" $((wx + ww - 60)) "$wy" 60 90 '#FFFF00')" -gt 20 ]; then
        spun=1
        break
    fi
    sleep 0.25
done
[ "$spun" -eq 1 ] || fail "the spin did not come to rest on the yellow sector"

# The Menu key opens the pop-up menu; Down twice reaches Help past the separator.
before=$(focus_count)
keys Menu
sleep 0.5
shot menu
keys Down Down Return
wait_focus "$before" 'Message' >/dev/null || fail "Help did not open from the keyboard menu"
shot help
before=$(focus_count)
keys Return
wait_focus "$before" '.*' >/dev/null || fail "Help did not close"

# New Game from the menu, the menu's first item.
before=$(focus_count)
keys Menu
sleep 0.5
keys Return
wait_focus "$before" 'Gyrovant' >/dev/null || fail "New Game did not open from the keyboard menu"
shot new-game-again
before=$(focus_count)
keys Return
wait_focus "$before" '.*' >/dev/null || fail "New Game did not close"
# The compositor knows the main window by an empty title.
grep -qE '^focus -?[0-9]+ -?[0-9]+ [0-9]+ [0-9]+ $' "$log" ||
    fail "the compositor has a title for the main window"

keys Escape
for _ in $(seq 1 50); do
    alive || break
    sleep 0.2
done
alive && fail "the game did not end on Escape"
wait "$game_pid" || fail "the game exited with an error"
game_pid=

# The main window's toplevel ends with an empty title, and dialogs name it as their parent.
# Object ids are reused once destroyed, so each toplevel is followed from creation to end.
# libwayland writes object ids as name@id, newer versions as name#id.
toplevels=$(awk '
    function id(s) { sub(/.*xdg_toplevel[@#]/, "", s); sub(/[^0-9].*/, "", s); return s }
    function report(t) { if (t in title) print t, "title=" title[t], "children=" children[t] + 0 }
    /-> xdg_surface[@#][0-9]+\.get_toplevel\(new id xdg_toplevel[@#]/ {
        t = id($0); report(t); delete title[t]; children[t] = 0; title[t] = "(none)"
    }
    /-> xdg_toplevel[@#][0-9]+\.set_title\(/ {
        t = id($0); s = $0; sub(/.*set_title\("/, "", s); sub(/"\).*/, "", s); title[t] = "\"" s "\""
    }
    /-> xdg_toplevel[@#][0-9]+\.set_parent\(xdg_toplevel[@#]/ { s = $0; sub(/.*set_parent\(/, "", s); children[id(s)]++ }
    /-> xdg_toplevel[@#][0-9]+\.destroy\(\)/ { t = id($0); report(t); delete title[t] }
    END { for (t in title) report(t) }
' "$work/game.out")
echo "Toplevels (id, last title, dialogs tied to it):"
echo "$toplevels"
grep -q 'title="" children=[2-9]' <<<"$toplevels" ||
    fail "no toplevel with an empty title that New Game and Help are tied to"
! grep -q 'title="Gyrovant" children=[1-9]' <<<"$toplevels" ||
    fail "the window the dialogs are tied to has a title"

expected=$(printf '%s\n' 'Friction	98' 'WinMainFormLeft	100' 'WinMainFormTop	120' \
    'WinMainFormWidth	600' 'WinMainFormHeight	500' 'Sectors	5' 'Alpha	0' 'Eliminate	0' 'Revs	6')
actual=$(tr -d '\r' <"$ini")
[ "$actual" = "$expected" ] || fail "settings file differs:"$'\n'"$actual"
echo "e2e-wayland passed"
