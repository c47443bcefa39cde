#!/usr/bin/env bash
# End-to-end test of how the real game starts in odd surroundings, under Xvfb without a window
# manager: Qt's own command-line options must not take effect, nor a scale factor the game
# cannot be shown at, and a window stored where no monitor shows it (a monitor that is gone)
# must come back onto one. Two monitors are made on
# one 3200 x 1080 screen with xrandr: 1920 x 1080 at the left, 1280 x 720 at the right, so the
# area below the right one is on the screen but on no monitor.
# Usage: e2e-start.sh <gyrovant executable>
set -euo pipefail

# shellcheck source=testlib.sh
source "$(dirname "$0")/testlib.sh"

exe=$(readlink -f "$1")
in_xvfb 3200x1080 "$0" "$@"

work=$(mktemp -d)
game=
cleanup() {
    [ -n "$game" ] && kill -KILL "$game" 2>/dev/null
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
export HOME="$work/home" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
cp "$exe" "$work/gyrovant"

# Runs the game with the settings file given and the arguments; leaves its main window in main.
start_game() { # ini args...
    printf '%b' "$1" > "$work/gyrovant.ini"
    shift
    (cd "$work" && exec ./gyrovant "$@" 2>"$work/stderr") &
    game=$!
    main=$(pass_new_game_dialog) ||
        fail "the game's windows did not appear (args: $*): $(cat "$work/stderr")"
    sleep 0.5
}

quit_game() {
    xdotool windowfocus --sync "$main" key Escape
    wait "$game" || fail "the game exited with an error"
    game=
}

# --- Qt's options are not the game's: no title, no other geometry, no style sheet.
printf 'QWidget { background: rgb(255, 0, 0); }\n' > "$work/red.qss"
start_game 'WinMainFormLeft\t40\r\nWinMainFormTop\t30\r\n' \
    -title Hello -geometry 300x300+500+500 -reverse -style fusion -stylesheet "$work/red.qss" -nosplash
title=$(xdotool getwindowname "$main")
[ -z "$title" ] || fail "-title gave the main window the title '$title'"
read -r x y w h <<<"$(geometry "$main")"
[ "$x $y $w $h" = "40 30 519 464" ] || fail "the Qt options moved the main window to $x,$y ${w}x$h"
xdotool windowfocus --sync "$main" mousemove --window "$main" 20 20 click 3
sleep 0.5
menu=$(xdotool search --onlyvisible --class gyrovant | while read -r id; do
    [ "$id" != "$main" ] && echo "$id"
done | head -n 1)
[ -n "$menu" ] || fail "the pop-up menu did not open"
read -r mx my _ _ <<<"$(geometry "$menu")"
colour=$(import -window root -crop "1x1+$((mx + 8))+$((my + 8))" -depth 8 txt:- | tail -n 1)
! grep -qi '#FF0000' <<<"$colour" || fail "-stylesheet painted the menu red: $colour"
xdotool key Escape
sleep 0.3
quit_game
echo "Qt's options: ignored"

# --- Scales Qt takes but the game cannot be shown at (0 gave no window at all, 1000 windows of
# 32767 pixels, 9600 dpi gigabytes of them), by every route: the factors, the font resolution
# of the variable and of the display (Xft.dpi), and factors usable alone that make too large
# a scale together. What is out of bounds is ignored with one line, and the game starts at
# scale 1; a valid factor beside it still takes effect.
for case in "QT_SCALE_FACTOR=0:519 464" "QT_SCALE_FACTOR=-1:519 464" \
    "QT_SCALE_FACTOR=1000:519 464" "QT_SCALE_FACTOR=nan:519 464" \
    "QT_SCREEN_SCALE_FACTORS=screen=2;0:519 464" "QT_SCREEN_SCALE_FACTORS=0.05 QT_SCALE_FACTOR=2:1038 928" \
    "QT_FONT_DPI=9600:519 464" "QT_FONT_DPI=100000:519 464" "Xft.dpi=9600:519 464" \
    "QT_SCALE_FACTOR=10 QT_SCREEN_SCALE_FACTORS=10:519 464" \
    "QT_SCALE_FACTOR=0.1 QT_SCREEN_SCALE_FACTORS=0.1:519 464"; do
    variables=${case%%:*} size=${case#*:}
    if [ "${variables%%=*}" = Xft.dpi ]; then
        xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "Xft.dpi:	${variables#*=}"
    else
        # shellcheck disable=SC2086,SC2163 # the variables are words
        export $variables
    fi
    start_game ''
    unset QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_FONT_DPI
    xprop -root -remove RESOURCE_MANAGER
    read -r _ _ w h <<<"$(geometry "$main")"
    quit_game
    [ "$w $h" = "$size" ] || fail "$variables: the main window is ${w}x$h, expected ${size/ /x}"
    said=$(grep -c '^gyrovant: .*ignored' "$work/stderr" || true)
    [ "$said" = 1 ] || fail "$variables: $said lines about it: $(cat "$work/stderr")"
    grep -q $'^WinMainFormWidth\t519\r$' "$work/gyrovant.ini" ||
        fail "$variables: saved $(grep '^WinMainForm' "$work/gyrovant.ini" | tr -d '\r' | tr '\n' ' ')"
    echo "$variables: ignored, the main window is ${w}x$h"
done

# --- Monitors: a position no monitor shows comes back onto the nearest one, whole; one that
# shows the window's top-left corner is kept exactly.
# The left one takes the screen's output, so that no monitor of the screen's own covers all.
xrandr --setmonitor left 1920/508x1080/286+0+0 screen >/dev/null
xrandr --setmonitor right 1280/338x720/190+1920+0 none >/dev/null
[ "$(xrandr --listmonitors | head -n 1)" = "Monitors: 2" ] ||
    fail "xrandr did not make the two monitors: $(xrandr --listmonitors)"

placement() { # stored-left stored-top expected-left expected-top
    start_game "WinMainFormLeft\\t$1\\r\\nWinMainFormTop\\t$2\\r\\nWinMainFormWidth\\t519\\r\\nWinMainFormHeight\\t464\\r\\n"
    read -r x y _ _ <<<"$(geometry "$main")"
    quit_game
    [ "$x $y" = "$3 $4" ] || fail "stored at $1,$2: shown at $x,$y, expected $3,$4"
    { grep -q $'^WinMainFormLeft\t'"$3"$'\r$' "$work/gyrovant.ini" &&
        grep -q $'^WinMainFormTop\t'"$4"$'\r$' "$work/gyrovant.ini"; } ||
        fail "stored at $1,$2: saved as $(grep '^WinMainForm' "$work/gyrovant.ini" | tr -d '\r' | tr '\n' ' ')"
    echo "stored at $1,$2: shown at $x,$y"
}
placement 2100 800 2100 256
placement -5000 -5000 0 0
placement 1870 300 1870 300
placement 2500 100 2500 100
echo "e2e start passed"
