#!/usr/bin/env bash
# What a spin costs the real game: it runs in a private Xvfb at the default size and at
# 1800 x 1000, spins 26 sectors with Friction 1 (a long, even spin) and its CPU time is read
# from /proc over 10 s of the spin. The game draws a frame on every 50 ms tick while the wheel
# moves, so 10 s are 200 frames. Also reports the CPU time of 5 s at rest after start-up.
# Usage: spin-cost.sh <build dir> [seconds, default 10]
set -euo pipefail
# shellcheck source=../scripts/testlib.sh
source "$(dirname "$0")/../scripts/testlib.sh"

build=$(readlink -f "${1:-build}")
seconds=${2:-10}
in_xvfb 1920x1080 "$0" "$build" "$seconds"

work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/run"
chmod 700 "$work/run"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/run"
cp "$build/game/gyrovant" "$build/game/clickfast.wav" "$work/"
ticks=$(getconf CLK_TCK)

cpu_ms() { # pid -> user + system time in ms
    awk -v t="$ticks" '{ print ($14 + $15) * 1000 / t }' "/proc/$1/stat"
}
wakeups() { # pid -> voluntary + involuntary context switches of all its threads
    cat /proc/"$1"/task/*/status | awk '/ctxt_switches/ { n += $2 } END { print n }'
}

measure() { # label [width height]
    local size=""
    [ $# -eq 3 ] && size=$(printf 'WinMainFormLeft\t0\r\nWinMainFormTop\t0\r\nWinMainFormWidth\t%s\r\nWinMainFormHeight\t%s\r\n' "$2" "$3")
    printf 'Sectors\t26\r\nAlpha\t1\r\nRevs\t10\r\nFriction\t1\r\n%s' "$size" > "$work/gyrovant.ini"
    (cd "$work" && exec ./gyrovant) &
    pid=$!
    local dialog main
    dialog=$(timeout 10 xdotool search --sync --onlyvisible --name '^Gyrovant$' | head -n 1)
    xdotool windowfocus --sync "$dialog" key Return
    main=$(find_main_window)
    sleep 1
    if [ "$1" = rest ]; then
        local c0 w0 c1 w1
        c0=$(cpu_ms $pid)
        w0=$(wakeups $pid)
        sleep 5
        c1=$(cpu_ms $pid)
        w1=$(wakeups $pid)
        awk -v c=$((${c1%.*} - ${c0%.*})) -v w=$((w1 - w0)) \
            'BEGIN { printf "at rest:      %.1f ms CPU in 5 s, %.1f wake-ups per second\n", c, w / 5 }'
    else
        eval "$(xdotool getwindowgeometry --shell "$main")"
        xdotool windowfocus --sync "$main" key Return
        sleep 0.5
        local c0 c1
        c0=$(cpu_ms $pid)
        sleep "$seconds"
        c1=$(cpu_ms $pid)
        awk -v l="$1 ${WIDTH}x${HEIGHT}" -v c="$(awk -v a="$c0" -v b="$c1" 'BEGIN { print b - a }')" \
            -v s="$seconds" 'BEGIN { printf "%-13s %.1f %% of a core, %.2f ms per frame (%d frames)\n",
                l ":", c / (s * 10), c / (s * 20), s * 20 }'
    fi
    kill $pid
    wait $pid 2>/dev/null || true
    pid=
}

measure rest
measure spinning
measure spinning 1800 1000
