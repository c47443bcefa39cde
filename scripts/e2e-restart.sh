#!/usr/bin/env bash
# Starting and quitting leaves the settings file as it was under Wayland compositors, where the
# game draws its windows' frames itself: weston (headless, keys through the weston-keys plugin),
# mutter and GNOME Shell (headless, keys and pointer through their remote-desktop session) and
# KWin (virtual, keys and pointer through its fake input). Under each, the game starts five
# times from one folder. The game is stopped for about 0.45 s the moment it first draws the New
# Game dialog, and Return is typed meanwhile; Escape then quits. After each run the file must be the
# one written before the first.
# Where there is a pointer, one more game: clicks where a caption's buttons would be leave the
# start-up dialog answering its keys (it has none to minimise it with), and with About open, a
# click on the wheel leaves Escape closing About, never reaching the wheel.
# Usage: e2e-restart.sh <gyrovant executable> <clickfast.wav> <weston-keys plugin> <kwin-input>
#        [weston|mutter|gnome-shell|kwin ...]
set -euo pipefail
# shellcheck source=testlib.sh
source "$(dirname "$0")/testlib.sh"

exe=$(readlink -f "$1")
wav=$(readlink -f "$2")
plugin=$(readlink -f "$3")
kwin_input=$(readlink -f "$4")
mutter_keys=$(readlink -f "$(dirname "$0")/../tests/support/MutterKeys.py")
window_size=$(readlink -f "$(dirname "$0")/../tests/support/WindowSize.py")
shift 4
compositors=("$@")
[ ${#compositors[@]} -gt 0 ] || compositors=(weston mutter gnome-shell kwin)
runs=5
unset DISPLAY QT_QPA_PLATFORM DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY

top=$(mktemp -d)
# What runs for the current compositor, stopped last to first; a negative id is a process group.
running=()
game=
keys_fd=
# Ends a game that a failed case left running, with the last of what it logged.
end_stray_game() {
    [ -n "$game" ] || return 0
    failed "game output: $(tail -n 20 "$gamedir/game.log")"
    kill -KILL "$game" 2>/dev/null
    game=
}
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

# Waits (at most 10 s, or the seconds given) until the file has a line matching the pattern.
wait_line() { # file pattern [seconds]
    for _ in $(seq 1 $((${3:-10} * 5))); do
        grep -qE "$2" "$1" 2>/dev/null && return 0
        sleep 0.2
    done
    return 1
}

# Waits (at most 10 s) until the compositor's socket is there.
wait_socket() {
    for _ in $(seq 1 100); do
        [ -S "$XDG_RUNTIME_DIR/$socket" ] && return 0
        sleep 0.1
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

# Releases differ in the switches they still take for a headless Wayland-only start.
wayland_switches() { # mutter|gnome-shell
    local help
    wayland_switches=(--headless --virtual-monitor 1280x800 --wayland-display="$socket")
    help=$("$1" --help 2>&1)
    grep -q -- '--wayland ' <<<"$help" && wayland_switches+=(--wayland)
    grep -q -- '--no-x11' <<<"$help" && wayland_switches+=(--no-x11)
}

start_mutter() {
    start_session_bus "$dir/bus" || return 1
    running+=("-$session_bus")
    wayland_switches mutter
    mutter "${wayland_switches[@]}" >"$dir/compositor.log" 2>&1 &
    running+=("$!")
    wait_socket || return 1
    start_remote_desktop
}

# A private bus in place of the system bus: GNOME Shell's login manager client dies without
# one. A session bus's open policy serves.
start_system_bus() {
    local file="$dir/system-bus"
    setsid dbus-daemon --session --nofork --print-address=3 3>"$file" >/dev/null 2>&1 &
    running+=("-$!")
    for _ in $(seq 1 50); do
        [ -s "$file" ] && break
        sleep 0.1
    done
    [ -s "$file" ] || return 1
    DBUS_SYSTEM_BUS_ADDRESS=$(head -n 1 "$file")
    export DBUS_SYSTEM_BUS_ADDRESS
}

# Keys and pointer through the compositor's remote-desktop session (mutter, GNOME Shell).
start_remote_desktop() {
    local fifo="$dir/keys"
    mkfifo "$fifo"
    # Debian's own Python, which has the D-Bus module, whatever python3 comes first.
    /usr/bin/python3 "$mutter_keys" <"$fifo" >"$dir/keys.log" 2>&1 &
    running+=("$!")
    exec {keys_fd}>"$fifo"
    wait_line "$dir/keys.log" '^ready$'
}

start_gnome-shell() {
    wayland_switches gnome-shell
    start_session_bus "$dir/bus" || return 1
    running+=("-$session_bus")
    start_system_bus || return 1
    gnome-shell "${wayland_switches[@]}" >"$dir/compositor.log" 2>&1 &
    running+=("$!")
    wait_line "$dir/compositor.log" 'GNOME Shell started' 60 || return 1
    start_remote_desktop || return 1
    # The shell starts in its overview, which holds the keyboard.
    key_name Escape
    sleep 1
}

start_kwin() {
    local fifo="$dir/keys"
    start_session_bus "$dir/bus" || return 1
    running+=("-$session_bus")
    # A copy without the file capability Debian gives the binary, which a container may refuse.
    cp /usr/bin/kwin_wayland "$dir/kwin_wayland"
    KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1 "$dir/kwin_wayland" --virtual --width 1280 --height 800 \
        --socket "$socket" >"$dir/compositor.log" 2>&1 &
    running+=("$!")
    wait_socket || return 1
    mkfifo "$fifo"
    WAYLAND_DISPLAY="$socket" "$kwin_input" <"$fifo" >"$dir/keys.log" 2>&1 &
    running+=("$!")
    exec {keys_fd}>"$fifo"
    wait_line "$dir/keys.log" '^ready$'
}

# Each key by the code its compositor's input takes: evdev codes for the weston plugin and
# KWin, keysyms for the remote-desktop session.
declare -A evdev=([Escape]=1 [Return]=28 [Down]=108 [Menu]=127)
declare -A keysym=([Escape]=0xff1b [Return]=0xff0d [Down]=0xff54 [Menu]=0xff67)

# Presses and releases a key, held briefly as a hand would.
key_name() { # name
    local code
    case $comp in
        weston | kwin) code=${evdev[$1]} ;;
        *) code=${keysym[$1]} ;;
    esac
    echo "press $code" >&"$keys_fd"
    sleep 0.1
    echo "release $code" >&"$keys_fd"
    sleep 0.05
}

# Moves the pointer to a point of the desktop, then clicks there; waits until both are done.
click_at() { # x y
    local before
    before=$(grep -c '^done' "$dir/keys.log")
    echo "move $1 $2" >&"$keys_fd"
    sleep 0.3
    echo "click" >&"$keys_fd"
    for _ in $(seq 1 50); do
        [ "$(grep -c '^done' "$dir/keys.log")" -ge $((before + 2)) ] && return 0
        sleep 0.1
    done
    return 1
}

# The game's surfaces in the order they got their roles: the New Game dialog, the main window,
# then the About box. (libwayland's log names an object with @, from 1.23 on with #.)
surface() { # index from 1
    grep -o 'get_xdg_surface(new id xdg_surface[@#][0-9]*, wl_surface[@#][0-9]*' "$gamedir/game.log" |
        sed 's/.*wl_surface[@#]//' | sed -n "$1p"
}

# "surface x y": where on the game's surfaces the pointer last was; "none" when off them.
pointer_place() {
    grep -E 'wl_pointer[@#][0-9]+\.(enter|leave|motion)\(' "$gamedir/game.log" | awk '
        { n = split($0, a, /[(, )]+/) }
        /\.enter\(/ { match($0, /wl_surface[@#][0-9]+/); s = substr($0, RSTART + 11, RLENGTH - 11)
            x = a[n - 2]; y = a[n - 1]; on = 1 }
        /\.leave\(/ { on = 0 }
        /\.motion\(/ { x = a[n - 2]; y = a[n - 1] }
        END { if (on) printf "%s %d %d\n", s, x, y; else print "none" }'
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

# Whether the compositor's pointer and window pictures work as the pointer cases and the size
# on the screen rely on: they are known to under Debian 12's mutter and GNOME Shell 43 and
# KWin 5.27. Later releases change both (a modal dialog of the xdg-dialog protocol holds the
# pointer from the window it blocks; the picture interfaces moved), and there only the
# restarts are run.
measured_here() {
    local package=$comp version
    [ "$comp" = kwin ] && package=kwin-wayland
    # shellcheck disable=SC2016 # dpkg-query's own field
    version=$(dpkg-query -W -f='${Version}' "$package" 2>/dev/null | sed 's/^[0-9]*://')
    case $comp:$version in
        mutter:43.* | gnome-shell:43.* | kwin:5.27.*) return 0 ;;
    esac
    if [ -z "${told_unmeasured[$comp]:-}" ]; then
        echo "($comp $version: the pointer cases and the size on the screen are measured under mutter and GNOME Shell 43 and KWin 5.27 only)"
        told_unmeasured[$comp]=1
    fi
    return 1
}
declare -A told_unmeasured=()

# Starts the game from its folder, logging its side of the Wayland protocol.
start_game() {
    : >"$gamedir/game.log"
    (cd "$gamedir" && exec env QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY="$socket" \
        WAYLAND_DEBUG=client ./gyrovant) >"$gamedir/game.log" 2>&1 &
    game=$!
}

# Waits (at most 10 s) for the game to end, and says how it ended.
wait_end() { # what
    for _ in $(seq 1 50); do
        kill -0 "$game" 2>/dev/null || break
        sleep 0.2
    done
    kill -0 "$game" 2>/dev/null && { failed "$1: the game did not end on Escape"; return 1; }
    local status=0
    wait "$game" || status=$?
    game=
    # Where it stopped: the last of the game's own protocol log and messages.
    [ "$status" -eq 0 ] || failed "$1: the game exited with status $status:"$'\n'"$(grep -v '^\[' "$gamedir/game.log" | tail -n 5; tail -n 15 "$gamedir/game.log")"
}

run_once() { # n
    start_game
    # The moment the dialog has the keyboard, the game stops for 0.3 s, and the player types
    # Return meanwhile. (A request the game has logged may not have been sent yet: a stop at its
    # first picture could keep the dialog from the screen, and the key would be lost.)
    for _ in $(seq 1 200); do
        grep -q 'wl_keyboard[@#][0-9]*\.enter(' "$gamedir/game.log" && break
        sleep 0.05
    done
    kill -STOP "$game"
    sleep 0.3
    key_name Return
    kill -CONT "$game"
    wait_focus 2 || { failed "run $1: the main window did not get the keyboard"; return 1; }
    sleep 0.3
    # The window on the screen, any frame the compositor draws included, has the stored size.
    if { [ "$comp" = gnome-shell ] || [ "$comp" = kwin ]; } && measured_here; then
        local shown status=0
        shown=$(/usr/bin/python3 "$window_size" "$comp" "$dir" 2>&1) || status=$?
        if [ "$status" -eq 3 ]; then
            [ "$1" -gt 1 ] || echo "($comp takes no pictures of windows here: the size on the screen is not measured)"
        elif [ "$shown" != "$(size_of "$dir/before.ini")" ]; then
            failed "run $1: the window on the screen is $shown, not the stored size"
        fi
    fi
    key_name Escape
    wait_end "run $1"
}

# Moves the pointer over points of the desktop until it is on the game's surface: the points
# asked for first, then points closer together than a dialog is wide and high. A compositor
# may move a relative pointer further than asked: only where the game says the pointer is
# counts. Prints the point moved to and "surface x y"; returns 1 when none was on it.
find_surface() { # surface [x y ...]
    local want=$1 point lines place
    shift
    for point in "$@" {100,280,460,640,820,1000,1180}" "{120,340,560,780}; do
        lines=$(wc -l <"$gamedir/game.log")
        echo "move $point" >&"$keys_fd"
        # Until the game has heard of the pointer, if it is to hear of it at all.
        for _ in $(seq 1 10); do
            sleep 0.1
            tail -n +"$((lines + 1))" "$gamedir/game.log" | grep -qE 'wl_pointer[@#][0-9]+\.' && break
        done
        sleep 0.1
        place=$(pointer_place)
        [ "${place%% *}" = "$want" ] && { echo "$point $place"; return 0; }
    done
    return 1
}

# Clicks where the pointer is; waits until it is done.
click_here() {
    local before
    before=$(grep -c '^done' "$dir/keys.log")
    echo "click" >&"$keys_fd"
    for _ in $(seq 1 50); do
        [ "$(grep -c '^done' "$dir/keys.log")" -gt "$before" ] && return 0
        sleep 0.1
    done
    return 1
}

run_dialog_cases() {
    local found px py x y w right
    start_game
    wait_focus 1 || { failed "dialogs: the New Game dialog did not get the keyboard"; return 1; }
    if found=$(find_surface "$(surface 1)" "640 400" "100 120"); then
        read -r px py _ x y <<<"$found"
        w=$(grep -o 'xdg_surface[@#][0-9]*\.set_window_geometry(0, 0, [0-9]*' "$gamedir/game.log" |
            head -n 1 | sed 's/.*, //')
        for right in 15 40 65; do
            click_at $((px - x + w - right)) $((py - y + 15)) || failed "dialogs: a click was not made"
            sleep 0.3
        done
    else
        failed "dialogs: the pointer did not find the New Game dialog"
    fi
    key_name Return
    wait_focus 2 || { failed "dialogs: the New Game dialog stopped answering after the clicks"; return 1; }
    sleep 0.3
    key_name Menu
    sleep 0.5
    key_name Down
    key_name Down
    key_name Down
    key_name Return
    for _ in $(seq 1 50); do
        [ -n "$(surface 3)" ] && break
        sleep 0.2
    done
    [ -n "$(surface 3)" ] || { failed "dialogs: About did not open"; return 1; }
    sleep 0.5
    # A click on the wheel, away from About in the middle.
    if find_surface "$(surface 2)" "80 700" "1180 700" >/dev/null; then
        click_here || failed "dialogs: the click on the wheel was not made"
    else
        failed "dialogs: the pointer did not find the wheel"
    fi
    sleep 0.3
    # The first Escape closes About, the second quits.
    key_name Escape
    sleep 0.5
    key_name Escape
    wait_end "dialogs"
}

for comp in "${compositors[@]}"; do
    unset DBUS_SYSTEM_BUS_ADDRESS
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
        end_stray_game
        if [ "$comp" != weston ] && measured_here; then
            # A main window as large as the desktop, so that the click lands on it.
            printf '%s\r\n' 'WinMainFormWidth	1280' 'WinMainFormHeight	800' >"$ini"
            run_dialog_cases || true
        fi
    else
        failed "the compositor did not start: $(tail -n 5 "$dir"/*.log "$dir"/*.out 2>/dev/null)"
    fi
    end_stray_game
    stop_all
    trail+=("$(printf '%-7s %s' "$comp" "$sizes")")
    echo "($comp: $((SECONDS - started)) s)"
done

echo
echo "stored size, before and after each of $runs runs:"
printf '%s\n' "${trail[@]}"
[ "$failures" -eq 0 ] || { echo "e2e-restart: $failures failure(s)" >&2; exit 1; }
echo "e2e-restart passed"
