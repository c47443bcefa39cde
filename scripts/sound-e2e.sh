#!/usr/bin/env bash
# End-to-end test of the click sound: runs the real game under Xvfb against a sound server
# of its own with a null sink, records what the sink plays and counts the clicks in it.
# The onset detector is first checked on clicks played 200 ms down to 5 ms apart; then rigged
# spins, whose click count does not depend on where the wheel comes to rest, must be heard
# with exactly that many clicks.
# Usage: sound-e2e.sh <gyrovant executable> <clickfast.wav> <click_onsets tool>
set -euo pipefail
# shellcheck source=testlib.sh
source "$(dirname "$0")/testlib.sh"

exe=$(readlink -f "$1")
wav=$(readlink -f "$2")
onsets=$(readlink -f "$3")
in_xvfb 1280x1024 "$0" "$@"

work=$(mktemp -d)
sound_server='' game='' recorder=''
cleanup() {
    for p in $recorder $game $sound_server; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

start_sound_server "$work" || fail "the sound server did not start: $(cat "$work/pulse.log")"

record_start() { # raw file
    # A short recording latency makes the sink mix in small blocks, so clicks keep their own
    # moments instead of starting together at the next 50 ms block.
    parec --latency-msec=2 --raw --format=s16le --channels=1 --rate=44100 -d test_sink.monitor > "$1" &
    recorder=$!
    sleep 0.5
}
record_stop() {
    sleep 0.5
    kill "$recorder" 2>/dev/null || true
    wait "$recorder" 2>/dev/null || true
    recorder=
}

# --- The detector, on groups of five clicks played 200 ms down to 5 ms apart.
gaps=(200 100 50 30 20 15 10 8 5)
"$onsets" synth "$wav" "$work/calibration.raw" "${gaps[@]}"
record_start "$work/heard.raw"
pacat --raw --format=s16le --channels=1 --rate=44100 -d test_sink "$work/calibration.raw"
record_stop
mapfile -t times < <("$onsets" count "$work/heard.raw")
# Groups are 300 ms apart; within a group the clicks are at most 200 ms apart.
groups=$(printf '%s\n' "${times[@]}" | awk 'NR == 1 || $1 - last > 250 { n++ } { last = $1 }
    END { print n + 0 }')
{ [ "${#times[@]}" -eq $((5 * ${#gaps[@]})) ] && [ "$groups" -eq "${#gaps[@]}" ]; } ||
    fail "detector heard ${#times[@]} clicks in $groups groups, played $((5 * ${#gaps[@]})) in ${#gaps[@]}: ${times[*]}"

# --- The game: one rigged spin per run, heard from start to exit.
cp "$exe" "$work/gyrovant"
cp "$wav" "$work/clickfast.wav"

spin() { # sectors revs key expected-clicks
    printf 'Sectors\t%s\r\nRevs\t%s\r\nFriction\t98\r\n' "$1" "$2" > "$work/gyrovant.ini"
    record_start "$work/game.raw"
    (cd "$work" && exec ./gyrovant) &
    game=$!
    local main
    main=$(pass_new_game_dialog) || true
    [ -n "$main" ] || fail "the main window did not appear"
    xdotool windowfocus --sync "$main" key "$3"
    # Friction 98 halves the remaining way every 50 ms: at rest within a second.
    sleep 1.5
    xdotool windowfocus --sync "$main" key Escape
    wait "$game" || fail "the game exited with an error"
    game=
    record_stop
    local times heard
    times=$("$onsets" count "$work/game.raw" | tr '\n' ' ')
    heard=$(wc -w <<< "$times")
    [ "$heard" -eq "$4" ] ||
        fail "$1 sectors, $2 turns, key $3: heard $heard clicks (at $times ms), expected $4"
    echo "$1 sectors, $2 turns, key $3: $heard clicks"
}

spin 12 2 9 5
spin 3 1 3 0
echo "sound e2e passed"
