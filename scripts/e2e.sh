#!/usr/bin/env bash
# End-to-end test: runs the real game under Xvfb, types keys with xdotool, reads the screen
# and the settings file back. Usage: e2e.sh <gyrovant executable> <clickfast.wav>
# E2E_SHOTS=<dir> keeps the screenshots.
set -euo pipefail
# shellcheck source=testlib.sh
source "$(dirname "$0")/testlib.sh"

exe=$(readlink -f "$1")
wav=$(readlink -f "$2")
in_xvfb 1280x1024 "$0" "$@"

work=$(mktemp -d)
pid=
wm=
xev=
cleanup() {
    local p
    for p in $pid $wm $xev; do kill "$p" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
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

start_game() {
    (cd "$work" && exec ./gyrovant) &
    pid=$!
    dialog=$(wait_title '^Gyrovant$')
    [ -n "$dialog" ] || fail "the New Game dialog did not appear"
    # The main window stays hidden while the dialog is open.
    [ "$(windows | wc -l)" -eq 1 ] || fail "more than the New Game dialog is visible: $(windows)"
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
main=$(find_main_window) || fail "main window did not appear after the dialog closed"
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

# A Russian layout: the key that types the Cyrillic ef is A in the US layout, so it rigs a
# spin to sector A (index 0, red).
setxkbmap -layout ru
focus_key "$main" Cyrillic_ef
got=$(wait_pixel $badge_x $badge_y "255,0,0") || fail "ru layout: badge is $got, expected red"
setxkbmap -layout us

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
main=$(find_main_window) || fail "main window did not appear on the second start"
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

extents() { # id -> "left right top bottom" of the frame the window manager drew
    xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g'
}

allowed() { # id -> the window manager's allowed actions, one a line
    xprop -id "$1" _NET_WM_ALLOWED_ACTIONS | sed 's/.*= //' | tr -d ' ' | tr ',' '\n'
}

transient_for() { # id -> decimal id of the window it is transient for
    printf '%d\n' "$(xprop -id "$1" WM_TRANSIENT_FOR | awk '{ print $NF }')"
}

frame_id() { # client id -> id of the window manager's frame around it (a child of the root)
    local id=$1 parent root
    root=$(xwininfo -root | awk '/Window id:/ { print $4 }')
    while :; do
        parent=$(xwininfo -id "$id" -children | awk '/Parent window id:/ { print $4 }')
        [ "$parent" = "$root" ] && { printf '%d\n' "$id"; return; }
        id=$parent
    done
}

# The sizes a frame window had from its mapping on, as the root's structure events show them.
sizes_after_map() { # xev log, decimal frame id
    awk -v want="window $(printf '0x%x' "$2")," '
        /^(CreateNotify|ConfigureNotify|MapNotify) / {
            kind = $1
            getline
            if (!index($0, want)) next
            if (kind == "MapNotify") {
                print size
                mapped = 1
            } else if (match($0, /width [0-9]+, height [0-9]+/)) {
                size = substr($0, RSTART, RLENGTH)
                if (mapped) print size
            }
        }
    ' "$1" | sort -u
}

# With no stored placement the window's designed frame is 519 x 464 at (4, 4).
rm -f "$ini"
xev -root -event substructure >"$work/xev.log" 2>&1 &
xev=$!
start_game
sleep 0.5
import -window root "$shots/openbox-new-game.png"
# The New Game dialog has a caption bar: its frame is taller at the top than at the sides.
# Fixed in size, it cannot be maximised or resized. (openbox keeps its own minimise and close
# functions, and their buttons, for every window it frames.)
read -r l r t b < <(extents "$dialog")
[ "$t" -gt "$b" ] || fail "the New Game dialog has no caption bar: frame $l $r $t $b"
actions=$(allowed "$dialog")
! grep -qE 'MAXIMIZE|RESIZE' <<<"$actions" || fail "the New Game dialog can be resized: $actions"
echo "New Game under openbox: frame $l $r $t $b; allowed actions: ${actions//$'\n'/ }"
# Minimised by the window manager while it is all there is of the game, it comes back.
xdotool windowminimize "$dialog"
for _ in $(seq 1 50); do
    xprop -id "$dialog" WM_STATE | grep -q 'window state: Normal' && break
    sleep 0.2
done
xprop -id "$dialog" WM_STATE | grep -q 'window state: Normal' || fail "the minimised dialog stayed away"
import -window root "$shots/openbox-after-minimise.png"
dialog_parent=$(transient_for "$dialog")
focus_key "$dialog" Return
main=$(find_main_window) || fail "main window did not appear under openbox"
[ "$dialog_parent" -eq "$main" ] || fail "the New Game dialog is not transient for the main window"
got=$(wait_frame "$main" "4 4 519 464") || fail "designed frame is $got under openbox"
import -window root "$shots/openbox.png"
# The first picture is drawn for the final size: the frame keeps one size once mapped.
sleep 0.5
kill "$xev"
wait "$xev" 2>/dev/null || true
xev=
sizes=$(sizes_after_map "$work/xev.log" "$(frame_id "$main")")
[ "$sizes" = "width 519, height 464" ] || fail "the main window was shown at other sizes: $sizes"

# The About box likewise; its system menu (the window manager's menu) can close it.
open_menu_item "$main" 4
about=$(wait_title '^About$')
[ -n "$about" ] || fail "About did not open under openbox"
sleep 0.3
import -window root "$shots/openbox-about.png"
read -r l r t b < <(extents "$about")
[ "$t" -gt "$b" ] || fail "the About box has no caption bar: frame $l $r $t $b"
actions=$(allowed "$about")
grep -q CLOSE <<<"$actions" || fail "the About box cannot be closed: $actions"
! grep -qE 'MAXIMIZE|RESIZE' <<<"$actions" || fail "the About box can be resized: $actions"
[ "$(transient_for "$about")" -eq "$main" ] || fail "the About box is not transient for the main window"
echo "About under openbox: frame $l $r $t $b; allowed actions: ${actions//$'\n'/ }"
focus_key "$about" Escape
wait_gone '^About$' || fail "About did not close with Escape"
focus_key "$main" Escape
wait "$pid" || fail "game exited with an error"
pid=
[ "$(placement)" = "4 4 519 464" ] || fail "designed placement saved as $(placement)"

# A stored frame comes back where the file says, and three runs in a row keep it.
printf 'WinMainFormLeft\t200\r\nWinMainFormTop\t100\r\nWinMainFormWidth\t600\r\nWinMainFormHeight\t400\r\n' > "$ini"
for run in 1 2 3; do
    start_game
    focus_key "$dialog" Return
    main=$(find_main_window) || fail "main window did not appear in run $run"
    got=$(wait_frame "$main" "200 100 600 400") || fail "run $run: frame is $got"
    focus_key "$main" Escape
    wait "$pid" || fail "game exited with an error"
    pid=
    [ "$(placement)" = "200 100 600 400" ] || fail "run $run saved $(placement)"
done
echo "e2e passed"
