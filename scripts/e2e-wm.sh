#!/usr/bin/env bash
# The dialogs at the cursor under real X11 window managers. Under openbox, KWin (Breeze frame)
# and mutter, each on its own 1280x800 Xvfb, the game starts with the cursor at a point, and
# the New Game dialog, then the About box, open there. Each dialog's visible frame, caption
# included, must have its top-left at the cursor, pushed back so that it ends left of the
# desktop's right edge and 32 pixels above the screen's bottom, and must have a caption bar.
# The frame is the client widened by _NET_FRAME_EXTENTS: mutter's frame window also holds
# invisible resize borders. Under KWin, what is saved must be where KWin keeps the window, and
# a New Game dialog minimised with its group must come back.
# Usage: e2e-wm.sh <gyrovant executable> <clickfast.wav> [openbox|kwin|mutter ...]
set -euo pipefail
# shellcheck source=testlib.sh
source "$(dirname "$0")/testlib.sh"

exe=$(readlink -f "$1")
wav=$(readlink -f "$2")
shift 2
managers=("$@")
[ ${#managers[@]} -gt 0 ] || managers=(openbox kwin mutter)
unset QT_QPA_PLATFORM DBUS_SESSION_BUS_ADDRESS

screen_w=1280
screen_h=800
points=("640 400" "1200 760")
# Breeze's caption is 41 pixels, mutter's 37, openbox's about 20; a border alone is 0 to 4.
min_caption=10

top=$(mktemp -d)
# What runs for the current manager, stopped last to first; a negative id is a process group.
running=()
game=
stop_all() {
    [ -n "$game" ] && kill -KILL "$game" 2>/dev/null
    game=
    stop_running
}
cleanup() {
    stop_all
    rm -rf "$top"
}
trap cleanup EXIT
export HOME="$top/home" XDG_RUNTIME_DIR="$top/runtime" XDG_CONFIG_HOME="$top/home/.config"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

failures=0
table=()
# One failure of the current case; the run goes on to the next.
failed() {
    echo "FAIL ($wm): $*" >&2
    failures=$((failures + 1))
}

start_x() {
    start_private_x "$top" -screen 0 "${screen_w}x${screen_h}x24"
    local started=$?
    running+=("$xpid")
    return "$started"
}

start_bus() {
    start_session_bus "$top/bus" || return 1
    running+=("-$session_bus")
}

start_wm() {
    local log="$top/$wm.log"
    case $wm in
        openbox) openbox --sm-disable >"$log" 2>&1 & ;;
        kwin) kwin_x11 --replace >"$log" 2>&1 & ;;
        mutter) mutter --x11 --replace --sm-disable >"$log" 2>&1 & ;;
        *) echo "unknown window manager: $wm" >&2; return 1 ;;
    esac
    running+=("$!")
    # A manager announces itself once it manages windows.
    for _ in $(seq 1 200); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        sleep 0.1
    done
    return 1
}

# "x y w h left right top bottom": the client's place on the screen and its frame extents.
sample() {
    local info extents
    info=$(xwininfo -id "$1" 2>/dev/null) || return 1
    extents=$(xprop -notype -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.* = //p' | tr -d ,)
    awk '/Absolute upper-left X:/ { x = $NF } /Absolute upper-left Y:/ { y = $NF }
        /^  Width:/ { w = $NF } /^  Height:/ { h = $NF } END { print x, y, w, h }' <<<"$info" |
        tr '\n' ' '
    echo "${extents:-0 0 0 0}"
}

# Waits until the window's place and frame have stayed the same for 0.8 s (at most 10 s):
# a manager can give the frame after mapping and the game may place the window again then.
# Prints the last sample; returns 1 when it never settled.
settled() {
    local last="" now same=0
    for _ in $(seq 1 100); do
        now=$(sample "$1") || return 1
        if [ "$now" = "$last" ]; then
            same=$((same + 1))
            [ "$same" -ge 8 ] && { echo "$now"; return 0; }
        else
            same=0
            last=$now
        fi
        sleep 0.1
    done
    echo "$last"
    return 1
}

# Measures a dialog and holds its frame to the cursor rule and to having a caption.
check_dialog() { # name window cx cy
    local name=$1 id=$2 cx=$3 cy=$4 s x y w h l r t b ox oy ow oh ex ey row
    s=$(settled "$id") || failed "$name: the window did not settle: ${s:-gone}"
    [ -n "$s" ] || return 0
    read -r x y w h l r t b <<<"$s"
    ox=$((x - l)) oy=$((y - t)) ow=$((w + l + r)) oh=$((h + t + b))
    ex=$cx ey=$cy
    ((ex + ow >= screen_w)) && ex=$((screen_w - ow))
    ((ey + oh >= screen_h - 32)) && ey=$((screen_h - oh - 32))
    row=$(printf '%-8s %-9s %4d,%-4d -> %4d,%-4d %3dx%-3d (expected %d,%d)  caption %d' \
        "$wm" "$name" "$cx" "$cy" "$ox" "$oy" "$ow" "$oh" "$ex" "$ey" "$t")
    [ "$ox,$oy" = "$ex,$ey" ] || {
        row+="  MISMATCH"
        failed "$name at $cx,$cy: frame at $ox,$oy, expected $ex,$ey"
    }
    ((t > min_caption)) || {
        row+="  NO CAPTION"
        failed "$name: no caption bar (frame extents left, right, top, bottom: $l $r $t $b)"
    }
    echo "$row"
    table+=("$row")
}

# Moves the pointer; xdotool's own --sync waits for ever when it is there already.
pointer_to() { # x y
    xdotool mousemove "$1" "$2"
    for _ in $(seq 1 50); do
        [ "$(xdotool getmouselocation | cut -d' ' -f1-2)" = "x:$1 y:$2" ] && return 0
        sleep 0.1
    done
    return 1
}

wait_gone() { # window
    for _ in $(seq 1 50); do
        xwininfo -id "$1" 2>/dev/null | grep -q 'IsViewable' || return 0
        sleep 0.1
    done
    return 1
}

# One game from a fresh folder: New Game with the cursor at the point, then About there.
run_game() { # cx cy
    local cx=$1 cy=$2 work dialog main about
    work="$top/$wm-$cx-$cy"
    mkdir -p "$work"
    cp "$exe" "$work/gyrovant"
    cp "$wav" "$work/clickfast.wav"
    pointer_to "$cx" "$cy"
    (cd "$work" && exec ./gyrovant) >"$work/game.log" 2>&1 &
    game=$!
    dialog=$(timeout 20 xdotool search --sync --onlyvisible --name '^Gyrovant$' | head -n 1) || true
    [ -n "$dialog" ] || { failed "the New Game dialog did not appear"; return 1; }
    check_dialog "New Game" "$dialog" "$cx" "$cy"
    focus_key "$dialog" Escape
    main=$(find_main_window) || { failed "the main window did not appear"; return 1; }

    # The menu key opens the pop-up menu in the middle of the main window, with New Game
    # active, away from the cursor; About is three down, past the separator.
    pointer_to "$cx" "$cy"
    focus_key "$main" Menu
    sleep 0.5
    xdotool key --delay 50 Down Down Down Return
    about=$(timeout 10 xdotool search --sync --onlyvisible --name '^About$' | head -n 1) || true
    [ -n "$about" ] || { failed "About did not open"; return 1; }
    check_dialog "About" "$about" "$cx" "$cy"
    focus_key "$about" Escape
    wait_gone "$about" || { failed "About did not close on Escape"; return 1; }
    quit_game "$main" "$work" || return 1
}

# Escape on the main window must end the game without an error.
quit_game() { # main-window work-folder [what]
    focus_key "$1" Escape
    for _ in $(seq 1 50); do
        kill -0 "$game" 2>/dev/null || break
        sleep 0.2
    done
    kill -0 "$game" 2>/dev/null && { failed "${3:-}the game did not end on Escape"; return 1; }
    wait "$game" || failed "${3:-}the game exited with an error: $(tail -n 5 "$2/game.log")"
    game=
}

# Waits (at most 5 s) until the window's WM_STATE is Normal.
wait_normal() { # window
    for _ in $(seq 1 25); do
        xprop -id "$1" WM_STATE 2>/dev/null | grep -q 'window state: Normal' && return 0
        sleep 0.2
    done
    return 1
}

# What is saved is where the window is, after the manager has kept it on the screen (KWin moves
# a window stored above the top to 0); and a New Game dialog opened from the menu and
# minimised (KWin minimises its whole group) comes back with the wheel, and Escape still
# closes it.
run_placement_game() {
    local work="$top/$wm-placement" main dialog s x y l t saved
    mkdir -p "$work"
    cp "$exe" "$work/gyrovant"
    cp "$wav" "$work/clickfast.wav"
    printf '%s\r\n' 'WinMainFormLeft	100' 'WinMainFormTop	-300' 'WinMainFormWidth	600' \
        'WinMainFormHeight	500' >"$work/gyrovant.ini"
    (cd "$work" && exec ./gyrovant) >"$work/game.log" 2>&1 &
    game=$!
    main=$(pass_new_game_dialog) || { failed "placement: the main window did not appear"; return 1; }
    s=$(settled "$main") || failed "placement: the main window did not settle"
    read -r x y _ _ l _ t _ <<<"$s"

    focus_key "$main" Menu
    sleep 0.5
    xdotool key --delay 50 Return
    dialog=$(timeout 10 xdotool search --sync --onlyvisible --name '^Gyrovant$' | head -n 1) || true
    [ -n "$dialog" ] || { failed "New Game did not open from the menu"; return 1; }
    xdotool windowminimize "$dialog"
    wait_normal "$dialog" || failed "the minimised New Game dialog stayed away"
    wait_normal "$main" || failed "the wheel stayed minimised with the New Game dialog"
    focus_key "$dialog" Escape
    wait_gone "$dialog" || { failed "New Game did not close on Escape after coming back"; return 1; }

    quit_game "$main" "$work" "placement: " || return 1
    saved=$(tr -d '\r' <"$work/gyrovant.ini" | awk -F'\t' '$1 == "WinMainFormLeft" { l = $2 }
        $1 == "WinMainFormTop" { t = $2 } END { print l "," t }')
    table+=("$(printf '%-8s %-9s stored 100,-300 -> shown %d,%d, saved %s' "$wm" "placement" \
        $((x - l)) $((y - t)) "$saved")")
    [ "$saved" = "$((x - l)),$((y - t))" ] ||
        failed "placement: saved $saved, but the window was at $((x - l)),$((y - t))"
}

for wm in "${managers[@]}"; do
    started=$SECONDS
    # From release 44 on, mutter draws X11 frames in a helper process that gives no frame in
    # this headless set-up (Debian 13's mutter 48 leaves every window bare), and from 49 on it
    # has no X11 session at all: only an earlier mutter is measured.
    mutter_major=$(mutter --version 2>/dev/null | sed -n 's/^mutter \([0-9]*\).*/\1/p' | head -n 1)
    if [ "$wm" = mutter ] && [ "${mutter_major:-0}" -ge 44 ]; then
        echo "($wm: mutter $mutter_major frames X11 windows out of process; its rows are left out)"
        continue
    fi
    # A manager that fails to come up on a loaded machine (KWin has aborted connecting to a
    # fresh display) gets a second, clean start before that counts against it.
    if { start_x && start_bus && start_wm; } || { stop_all && start_x && start_bus && start_wm; }; then
        for point in "${points[@]}"; do
            # shellcheck disable=SC2086 # "x y"
            run_game $point || true
            [ -z "$game" ] || { kill -KILL "$game" 2>/dev/null; wait "$game" 2>/dev/null || true; game=; }
        done
        if [ "$wm" = kwin ]; then
            run_placement_game || true
            [ -z "$game" ] || { kill -KILL "$game" 2>/dev/null; wait "$game" 2>/dev/null || true; game=; }
        fi
    else
        failed "the window manager did not start: $(tail -n 5 "$top/$wm.log" 2>/dev/null)"
    fi
    stop_all
    echo "($wm: $((SECONDS - started)) s)"
done

echo
echo "wm       dialog    cursor    -> outer rect (expected)"
printf '%s\n' "${table[@]}"
[ "$failures" -eq 0 ] || { echo "e2e-wm: $failures failure(s)" >&2; exit 1; }
echo "e2e-wm passed"
