# shellcheck shell=bash
# Pieces shared by the end-to-end drivers and the benchmarks that run the real game.
# Source it; it only defines functions.

# Ends the test with its reason; a script that has more to show defines its own after this.
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Runs the calling script again inside an X server of its own, unless it already runs in the
# one it started: call first as `in_xvfb WIDTHxHEIGHT "$0" "$@"`. The server does not reset when
# its last client goes, which would drop monitors a script has made with xrandr.
in_xvfb() {
    local screen=$1 script
    shift
    script=$(readlink -f "$1")
    if [ "${GYROVANT_XVFB_OF:-}" != "$script" ]; then
        export GYROVANT_XVFB_OF=$script
        exec xvfb-run -a -s "-noreset -screen 0 ${screen}x24" bash "$@"
    fi
    unset QT_QPA_PLATFORM
}

# Sends keys to a window once it has the focus.
focus_key() { # id keys...
    local id=$1
    shift
    timeout 10 xdotool windowfocus --sync "$id"
    xdotool key --delay 50 "$@"
}

geometry() { # window -> "x y width height"
    eval "$(xdotool getwindowgeometry --shell "$1")"
    echo "$X $Y $WIDTH $HEIGHT"
}

# Prints the game's main window, the visible window of the game's class without a title (each
# dialog has one); returns 1 when none appears within 10 s.
find_main_window() {
    local w
    for _ in $(seq 1 50); do
        for w in $(xdotool search --onlyvisible --class gyrovant 2>/dev/null); do
            if [ -z "$(xdotool getwindowname "$w" 2>/dev/null)" ]; then
                echo "$w"
                return 0
            fi
        done
        sleep 0.2
    done
    return 1
}

# Starts a sound server of its own in <dir>: its own home, runtime folder and socket, one null
# sink "test_sink" and no other client. Exports HOME, XDG_RUNTIME_DIR and PULSE_SERVER and
# sets sound_server to its process id; returns 1 when it does not answer within 10 s.
start_sound_server() {
    local dir=$1
    mkdir -p "$dir/home" "$dir/run"
    chmod 700 "$dir/run"
    export HOME="$dir/home" XDG_RUNTIME_DIR="$dir/run" PULSE_SERVER="unix:$dir/pulse.sock"
    unset PULSE_SINK PULSE_SOURCE
    # norewinds=1: without it the sink rewinds over short sounds and they are lost.
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --system=false \
        --disallow-exit --log-target=file:"$dir/pulse.log" \
        -L "module-null-sink sink_name=test_sink rate=44100 norewinds=1" \
        -L "module-native-protocol-unix auth-anonymous=1 socket=$dir/pulse.sock" &
    # shellcheck disable=SC2034 # the caller stops it
    sound_server=$!
    for _ in $(seq 1 100); do
        pactl info >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}

# Closes the game's start-up New Game dialog with Enter and prints the main window's id;
# returns 1 when the dialog or the main window does not appear in time.
pass_new_game_dialog() {
    local dialog
    dialog=$(timeout 20 xdotool search --sync --onlyvisible --name '^Gyrovant$' | head -n 1)
    [ -n "$dialog" ] || return 1
    xdotool windowfocus --sync "$dialog" key Return
    find_main_window
}

# Starts a private session bus that writes its address to <file>, in a process group of its own
# so that the services it starts on demand end with it: stop it with kill -- -$session_bus.
# Exports DBUS_SESSION_BUS_ADDRESS; returns 1 when it does not answer within 5 s.
start_session_bus() {
    local file=$1
    rm -f "$file"
    setsid dbus-daemon --session --nofork --print-address=3 3>"$file" >/dev/null 2>&1 &
    # shellcheck disable=SC2034 # the caller stops it
    session_bus=$!
    for _ in $(seq 1 50); do
        [ -s "$file" ] && break
        sleep 0.1
    done
    [ -s "$file" ] || { kill -- "-$session_bus" 2>/dev/null; return 1; }
    DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$file")
    export DBUS_SESSION_BUS_ADDRESS
}

# Stops what the caller started, newest first: the ids in its array running (a negative id is
# a process group), and empties it.
stop_running() {
    local i
    for ((i = ${#running[@]} - 1; i >= 0; i--)); do
        kill -- "${running[i]}" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    running=()
}

# Starts an X server of its own on a free display with the screens given (default one of
# 1280 x 1024), its number written in <dir>/display. Exports DISPLAY and sets xpid; returns 1
# when it does not start within 10 s.
start_private_x() { # dir [screen options...]
    local dir=$1
    shift
    local screens=("$@")
    [ "${#screens[@]}" -gt 0 ] || screens=(-screen 0 1280x1024x24)
    rm -f "$dir/display"
    Xvfb -displayfd 3 "${screens[@]}" -nolisten tcp 3>"$dir/display" 2>/dev/null &
    xpid=$!
    for _ in $(seq 1 100); do
        [ -s "$dir/display" ] && break
        sleep 0.1
    done
    [ -s "$dir/display" ] || return 1
    DISPLAY=":$(cat "$dir/display")"
    export DISPLAY
}

# Stops the X server start_private_x started.
stop_private_x() {
    kill "$xpid" 2>/dev/null || true
    wait "$xpid" 2>/dev/null || true
    xpid=
}
