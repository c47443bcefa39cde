#!/usr/bin/env bash
# What a spin costs the real game against its floor: a bare Qt window that repaints its whole
# client area from a ready-made picture every 50 ms (bench/Floor.cpp). The game spins 26
# sectors with Friction 1 (a long, even spin, one frame per 50 ms tick); each program runs in
# an X server of its own, and its CPU time (the scheduler's count in /proc, summed over its
# threads, exact to the nanosecond where the tick count is to 10 ms) and the server's are
# read over the same seconds. Floor and game alternate, round by round, at each size, so the
# ratio holds on a busy machine. Also reports the game's CPU time in 5 s at rest.
# Usage: spin-cost.sh <build dir> [seconds, default 10] [rounds, default 2]
set -euo pipefail
# shellcheck source=../scripts/testlib.sh
source "$(dirname "$0")/../scripts/testlib.sh"

build=$(readlink -f "${1:-build}")
seconds=${2:-10}
rounds=${3:-2}
unset QT_QPA_PLATFORM QT_SCALE_FACTOR

work=$(mktemp -d)
pid=
xpid=
stop() { # ends the program, then its X server
    if [ -n "$pid" ]; then
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
    if [ -n "$xpid" ]; then
        kill "$xpid" 2>/dev/null || true
        wait "$xpid" 2>/dev/null || true
    fi
    pid=
    xpid=
}
trap 'stop; rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/run"
chmod 700 "$work/run"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/run"
cp "$build/game/gyrovant" "$build/game/clickfast.wav" "$work/"

cpu_ms() { # pid -> time on a CPU in ms, all its threads (the scheduler's count, in ns)
    cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ n += $1 } END { printf "%.3f\n", n / 1e6 }'
}
wakeups() { # pid -> voluntary + involuntary context switches of all its threads
    cat /proc/"$1"/task/*/status | awk '/ctxt_switches/ { n += $2 } END { print n }'
}

start_x() { # a fresh X server on a free display, large enough for a 4K window
    rm -f "$work/display"
    Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 3840x2160x24 3>"$work/display" 2>/dev/null &
    xpid=$!
    for _ in $(seq 1 100); do
        [ -s "$work/display" ] && break
        sleep 0.1
    done
    DISPLAY=":$(cat "$work/display")"
    export DISPLAY
}

start_floor() { # width height
    "$build/bench/floor" "$1" "$2" &
    pid=$!
    timeout 10 xdotool search --sync --onlyvisible --class floor >/dev/null
}

start_game() { # width height: the game with its New Game dialog passed and a long spin begun
    printf 'Sectors\t26\r\nAlpha\t1\r\nRevs\t10\r\nFriction\t1\r\n%s' \
        "$(printf 'WinMainFormLeft\t0\r\nWinMainFormTop\t0\r\nWinMainFormWidth\t%s\r\nWinMainFormHeight\t%s\r\n' "$1" "$2")" \
        >"$work/gyrovant.ini"
    (cd "$work" && exec ./gyrovant) &
    pid=$!
    local dialog main
    dialog=$(timeout 10 xdotool search --sync --onlyvisible --name '^Gyrovant$' | head -n 1)
    xdotool windowfocus --sync "$dialog" key Return
    main=$(find_main_window)
    sleep 1
    [ "${3:-}" = rest ] && return
    xdotool windowfocus --sync "$main" key Return
}

sample() { # -> "program-ms server-ms" over the measured seconds
    local c0 x0 c1 x1
    sleep 0.5
    c0=$(cpu_ms "$pid")
    x0=$(cpu_ms "$xpid")
    sleep "$seconds"
    c1=$(cpu_ms "$pid")
    x1=$(cpu_ms "$xpid")
    awk -v a="$c0" -v b="$c1" -v c="$x0" -v d="$x1" 'BEGIN { print b - a, d - c }'
}

measure() { # label width height [scale]
    local label=$1 w=$2 h=$3 scale=${4:-1} floor game
    for round in $(seq 1 "$rounds"); do
        start_x
        QT_SCALE_FACTOR=$scale start_floor "$w" "$h"
        floor=$(sample)
        stop
        start_x
        QT_SCALE_FACTOR=$scale start_game "$w" "$h"
        game=$(sample)
        stop
        # shellcheck disable=SC2086 # two numbers each
        set -- $game $floor
        awk -v l="$label" -v r="$round" -v g="$1" -v gx="$2" -v f="$3" -v fx="$4" -v s="$seconds" \
            'BEGIN { printf "%-22s %d   %5.1f %%   %5.1f %%    %5.1f %%   %5.1f %%    %4.2f\n",
                     l, r, g / (s * 10), gx / (s * 10), f / (s * 10), fx / (s * 10), g / f }'
    done
}

start_x
start_game 519 464 rest
# A new window looks for its frame for two seconds after it maps; rest begins after that.
sleep 2
c0=$(cpu_ms $pid)
w0=$(wakeups $pid)
sleep 5
c1=$(cpu_ms $pid)
w1=$(wakeups $pid)
stop
awk -v c="$(awk -v a="$c0" -v b="$c1" 'BEGIN { print b - a }')" -v w=$((w1 - w0)) \
    'BEGIN { printf "game at rest: %.1f ms CPU in 5 s, %.1f wake-ups per second\n\n", c, w / 5 }'

echo "CPU while spinning, in % of a core over $seconds s; X is each program's own X server"
echo "window               round   game      X        floor      X       game/floor"
measure "519x464" 519 464
measure "1920x1080" 1920 1080
measure "3840x2160" 3840 2160
measure "1900x1050 at scale 2" 1900 1050 2
