#!/usr/bin/env bash
# Start-up against bare Qt: the game until its New Game dialog is mapped, and a bare Qt
# Widgets program until its similar dialog is mapped, alternated round by round in a private
# Xvfb. Prints medians of wall time, CPU time and peak memory, and the game's ratio to the
# bare dialog for each.
# Usage: startup.sh <build dir> [rounds, default 15]
set -euo pipefail
# shellcheck source=../scripts/testlib.sh
source "$(dirname "$0")/../scripts/testlib.sh"

build=$(readlink -f "${1:-build}")
rounds=${2:-15}
in_xvfb 1280x1024 "$0" "$build" "$rounds"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/run" "$work/game"
chmod 700 "$work/run"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/run"
# The game keeps its settings beside itself: a copy of its own, never the build's.
cp "$build/game/gyrovant" "$build/game/clickfast.wav" "$work/game/"

# One untimed round warms the caches (fonts, libraries).
"$build/bench/map_wait" /dev/null "$work/game/gyrovant"
"$build/bench/map_wait" /dev/null "$build/bench/bare_dialog"
for _ in $(seq 1 "$rounds"); do
    # A run that fails (no map) leaves no line in its log.
    "$build/bench/map_wait" "$work/bare.log" "$build/bench/bare_dialog" >/dev/null 2>&1 || true
    "$build/bench/map_wait" "$work/game.log" "$work/game/gyrovant" >/dev/null 2>&1 || true
done

median() { # log column
    awk -v c="$2" '{ print $c }' "$1" | sort -n | awk '{ v[NR] = $1 }
        END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
report() { # what column unit scale
    local g b
    g=$(median "$work/game.log" "$2")
    b=$(median "$work/bare.log" "$2")
    awk -v w="$1" -v g="$g" -v b="$b" -v u="$3" -v s="$4" \
        'BEGIN { printf "%-12s game %8.1f %s   bare dialog %8.1f %s   ratio %.2f\n", w, g / s, u, b / s, u, g / b }'
}
echo "start-up to the first mapped window, medians of $(wc -l < "$work/game.log") game and $(wc -l < "$work/bare.log") bare dialog runs, alternated:"
report "wall" 1 ms 1
report "CPU" 2 ms 1
report "peak memory" 3 MiB 1024
