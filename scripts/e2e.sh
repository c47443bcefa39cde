#!/usr/bin/env bash
# End-to-end test: runs the real game under Xvfb, types keys with xdotool, reads the screen
# and the settings file back. Usage: e2e.sh <gyrovant executable> <clickfast.wav>
# E2E_SHOTS=<dir> keeps the screenshots.
set -euo pipefail

exe=$(readlink -f "$1")
wav=$(readlink -f "$2")
if [ -z "${E2E_IN_XVFB:-}" ]; then
    export E2E_IN_XVFB=1
    exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi
unset QT_QPA_PLATFORM

work=$(mktemp -d)
pid=
wm=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; [ -n "$wm" ] && kill "$wm" 2>/dev/null; rm -rf "$work"' EXIT
cp "$exe" "$work/gyrovant"
cp "$wav" "$work/clickfast.wav"
ini="$work/gyrovant.ini"
shots="${E2E_SHOTS:-$work/shots}"
mkdir -p "$shots"

fail() {
    echo "FAIL: $*" >&2
    import -window root "$shots/failure.png" 2>/dev/null || true
    exit 1
}

# Colour of one screen pixel as "r,g,b".
pixel() {
    import -window root "$work/screen.png"
    convert "$work/screen.png" -format \
        "%[fx:int(255*p{$1,$2}.r+.5)],%[fx:int(255*p{$1,$2}.g+.5)],%[fx:int(255*p{$1,$2}.b+.5)]" info:
}

# Waits (at most 10 s) until the pixel has the colour.
wait_pixel() {
    local x=$1 y=$2 want=$3 got=""
    for _ in $(seq 1 50); do
        got=$(pixel "$x" "$y")
        [ "$got" = "$want" ] && return 0
        sleep 0.2
    done
    echo "$got"
    return 1
}

# Visible windows of the game, one "id width height" per line.
windows() {
    xdotool search --onlyvisible --class gyrovant 2>/dev/null | while read -r id; do
        eval "$(xdotool getwindowgeometry --shell "$id")"
        echo "$id $WIDTH $HEIGHT"
    done
}

# Waits for a visible window with the given title.
wait_title() {
    timeout 10 xdotool search --sync --onlyvisible --name "$1" | head -n 1
}

# Waits until no visible window has the given title.
wait_gone() {
    for _ in $(seq 1 50); do
        xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
        sleep 0.2
    done
    return 1
}

geometry() { # id -> "x y w h"
    eval "$(xdotool getwindowgeometry --shell "$1")"
    echo "$X $Y $WIDTH $HEIGHT"
}

focus_key() { # id keys...
    local id=$1
    shift
    xdotool windowfocus --sync "$id"
    xdotool key --delay 50 "$@"
}

start_game() {
    (cd "$work" && exec ./gyrovant) &
    pid=$!
    dialog=$(wait_title '^Gyrovant$')
    [ -n "$dialog" ] || fail "the New Game dialog did not appear"
    # The main window stays hidden while the dialog is open.
    [ "$(windows | wc -l)" -eq 1 ] || fail "more than the New Game dialog is visible: $(windows)"
}

# The main window: the visible game window that is not 198 wide (the dialog).
main_window() {
    for _ in $(seq 1 50); do
        local id
        id=$(windows | awk '$2 != 198 { print $1; exit }')
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.2
    done
    return 1
}

open_menu_item() { # main-window-id downs
    local id=$1 downs=$2
    read -r mx my _ _ < <(geometry "$id")
    xdotool mousemove --sync $((mx + 60)) $((my + 60)) click 3
    sleep 0.3
    for _ in $(seq 1 "$downs"); do xdotool key Down; done
    xdotool key Return
}

# --- First run: a settings file that only makes a spin short; the dialog sets the rest.
printf 'Friction\t98\r\n' > "$ini"
start_game
import -window root "$shots/new-game.png"
# Start has the focus: Tab to the sectors box, type 5, tick "Use Alphabet", friction 90.
focus_key "$dialog" Tab ctrl+a 5 Tab space Tab Tab Tab ctrl+a 9 0 Return
main=$(main_window) || fail "main window did not appear after the dialog closed"
read -r wx wy ww wh < <(geometry "$main")
# The caption is empty: the window system is given no name to show.
names=$(xprop -id "$main" _NET_WM_NAME WM_NAME)
! grep -q '= ".' <<<"$names" || fail "the main window has a title: $names"
badge_x=$((wx + ww - 4))
badge_y=$((wy + 20))

# A rigged spin: C is index 2, yellow.
focus_key "$main" c
got=$(wait_pixel $badge_x $badge_y "255,255,0") || fail "badge is $got, expected yellow"
import -window root "$shots/spin.png"

# A spin started before Help opens comes to rest underneath it: D is index 3, green.
focus_key "$main" d
open_menu_item "$main" 3
help=$(wait_title '^Message$')
[ -n "$help" ] || fail "Help did not open"
[ "$(pixel $badge_x $badge_y)" != "0,128,0" ] || fail "the spin ended before Help opened"
got=$(wait_pixel $badge_x $badge_y "0,128,0") || fail "spin under Help: badge is $got"
import -window root "$shots/help.png"
focus_key "$help" Return
wait_gone '^Message$' || fail "Help did not close with Enter"

open_menu_item "$main" 4
about=$(wait_title '^About$')
[ -n "$about" ] || fail "About did not open"
sleep 0.3
import -window root "$shots/about.png"
focus_key "$about" Return
wait_gone '^About$' || fail "About did not close with Enter"

xdotool windowmove --sync "$main" 100 120
xdotool windowsize --sync "$main" 600 500
sleep 0.3
focus_key "$main" Escape
wait "$pid" || fail "game exited with an error"
pid=

expected=$(printf '%s\n' 'Friction	90' 'Sectors	5' 'Alpha	1' 'Eliminate	0' 'Revs	6' \
    'WinMainFormLeft	100' 'WinMainFormTop	120' 'WinMainFormWidth	600' 'WinMainFormHeight	500')
actual=$(tr -d '\r' < "$ini")
[ "$actual" = "$expected" ] || fail "settings file differs:"$'\n'"$actual"
[ "$(grep -c $'\r$' "$ini")" -eq 9 ] || fail "settings file lines do not end in CR LF"

# --- Second run: the placement comes back, and the first picture shows the 3 sectors chosen
# in the dialog, not the 5 stored.
start_game
focus_key "$dialog" Tab ctrl+a 3 Return
main=$(main_window) || fail "main window did not appear on the second start"
sleep 0.3
read -r wx wy ww wh < <(geometry "$main")
[ "$wx $wy $ww $wh" = "100 120 600 500" ] || fail "placement not restored: $wx $wy $ww $wh"
# At rest the wheel has radius 225 about (300, 250): red from 12 to 4 o'clock, orange from 4
# to 8, yellow from 8 to 12. Sampled at 100, 200 and 330 degrees, where 5 sectors would show
# orange, yellow and teal.
got=$(wait_pixel $((wx + 455)) $((wy + 277)) "255,0,0") || fail "3 sectors: red wedge is $got"
got=$(pixel $((wx + 246)) $((wy + 398)))
[ "$got" = "255,128,0" ] || fail "3 sectors: orange wedge is $got"
got=$(pixel $((wx + 222)) $((wy + 114)))
[ "$got" = "255,255,0" ] || fail "3 sectors: yellow wedge is $got"
import -window root "$shots/three-sectors.png"
focus_key "$main" Escape
wait "$pid" || fail "game exited with an error"
pid=

# --- Under a window manager that frames its windows: every placement is the outer frame.
mkdir -p "$work/home"
HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm=$!
for _ in $(seq 1 50); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    kill -0 "$wm" 2>/dev/null || break
    sleep 0.2
done
if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
    state="still starting after 10 s"
    kill -0 "$wm" 2>/dev/null || { wait "$wm" && state="exited" || state="exited with status $?"; }
    wm=
    fail "openbox did not start ($state):"$'\n'"$(cat "$work/openbox.log")"
fi

frame() { # id -> "x y w h" of the window manager's frame around the window
    local x y w h l r t b
    x=$(xwininfo -id "$1" | awk '/Absolute upper-left X/ { print $4 }')
    y=$(xwininfo -id "$1" | awk '/Absolute upper-left Y/ { print $4 }')
    read -r w h < <(xwininfo -id "$1" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }')
    IFS=', ' read -r l r t b < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //')
    echo "$((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))"
}

# Waits (at most 10 s) until the frame is where it should be.
wait_frame() { # id "x y w h"
    local got=""
    for _ in $(seq 1 50); do
        got=$(frame "$1" 2>/dev/null || true)
        [ "$got" = "$2" ] && return 0
        sleep 0.2
    done
    echo "$got"
    return 1
}

placement() {
    tr -d '\r' < "$ini" | grep '^WinMainForm' | cut -f2 | tr '\n' ' ' | sed 's/ $//'
}

# With no stored placement the window's designed frame is 519 x 464 at (4, 4).
rm -f "$ini"
start_game
focus_key "$dialog" Return
main=$(main_window) || fail "main window did not appear under openbox"
got=$(wait_frame "$main" "4 4 519 464") || fail "designed frame is $got under openbox"
import -window root "$shots/openbox.png"
focus_key "$main" Escape
wait "$pid" || fail "game exited with an error"
pid=
[ "$(placement)" = "4 4 519 464" ] || fail "designed placement saved as $(placement)"

# A stored frame comes back where the file says, and three runs in a row keep it.
printf 'WinMainFormLeft\t200\r\nWinMainFormTop\t100\r\nWinMainFormWidth\t600\r\nWinMainFormHeight\t400\r\n' > "$ini"
for run in 1 2 3; do
    start_game
    focus_key "$dialog" Return
    main=$(main_window) || fail "main window did not appear in run $run"
    got=$(wait_frame "$main" "200 100 600 400") || fail "run $run: frame is $got"
    focus_key "$main" Escape
    wait "$pid" || fail "game exited with an error"
    pid=
    [ "$(placement)" = "200 100 600 400" ] || fail "run $run saved $(placement)"
done
echo "e2e passed"
