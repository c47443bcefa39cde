#!/usr/bin/env bash
# End-to-end test of the click sound: runs the real game under Xvfb against a sound server
# of its own with a null sink, records what the sink plays and counts the clicks in it.
# The onset detector is first checked on clicks played 200 ms down to 5 ms apart; then rigged
# spins, whose click count does not depend on where the wheel comes to rest, must be heard
# with exactly that many clicks. Last, the sound server is stopped (SIGSTOP) under a spinning
# wheel: quitting must still end the game at once, and the clicks held up must not come out
# in a burst when the server goes on.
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
    [ -n "$sound_server" ] && kill -CONT "$sound_server" 2>/dev/null
    for p in $recorder $game $sound_server; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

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

# --- A stalled sound server. The game starts and connects while the server runs.
start_game() { # sectors revs friction -> game, main
    printf 'Sectors\t%s\r\nRevs\t%s\r\nFriction\t%s\r\n' "$1" "$2" "$3" > "$work/gyrovant.ini"
    (cd "$work" && exec ./gyrovant) &
    game=$!
    main=$(pass_new_game_dialog) || fail "the game's windows did not appear"
    # The connection to the sound server is made once the window shows.
    sleep 1
}

# --- A click file the sound server cannot take costs nothing per click: over a spin of some
# 250 clicks the game's open files stay as they were (the sound library leaks one on every
# failed attempt), and the game is silent.
open_files() { find "/proc/$game/fd" -mindepth 1 | wc -l; }
for bad in empty junk huge; do
    case $bad in
        empty) : >"$work/clickfast.wav" ;;
        junk) head -c 4096 /dev/urandom >"$work/clickfast.wav" ;;
        # A WAV header that declares 2 GiB of samples.
        huge) printf 'RIFF\xf0\xff\xff\x7fWAVEfmt \x10\0\0\0\x01\0\x01\0\x44\xac\0\0\x88\x58\x01\0\x02\0\x10\0data\0\xff\xff\x7f' \
            >"$work/clickfast.wav" ;;
    esac
    # The server keeps the real click cached from the runs before, under the same name.
    pactl remove-sample gyrovant-click 2>/dev/null || true
    start_game 26 10 90
    before=$(open_files)
    xdotool windowfocus --sync "$main" key z
    sleep 4.5
    after=$(open_files)
    xdotool windowfocus --sync "$main" key Escape
    wait "$game" || fail "$bad click file: the game exited with an error"
    game=
    [ "$after" -le $((before + 1)) ] || fail "$bad click file: $before open files before the spin, $after after"
    echo "$bad click file: $before open files before the spin, $after after"
done
cp "$wav" "$work/clickfast.wav"

# Escape with the server stopped ends the game at once, as a second is; the settings are saved.
# stop_after: seconds into a spin of 26 sectors and ten turns (about four seconds long) at which
# the server stops; "before" stops it before the key.
quit_while_stalled() { # stop_after
    start_game 26 10 90
    if [ "$1" = before ]; then
        kill -STOP "$sound_server"
        xdotool windowfocus --sync "$main" key z
        sleep 1
    else
        xdotool windowfocus --sync "$main" key z
        sleep "$1"
        kill -STOP "$sound_server"
        sleep 0.5
    fi
    local start end status=0
    start=$(date +%s%N)
    xdotool windowfocus --sync "$main" key Escape
    for _ in $(seq 1 300); do
        kill -0 "$game" 2>/dev/null || break
        sleep 0.05
    done
    end=$(date +%s%N)
    if kill -0 "$game" 2>/dev/null; then
        kill -KILL "$game"
        wait "$game" 2>/dev/null || true
        game=
        kill -CONT "$sound_server"
        fail "server stopped $1: the game was still running 15 s after Escape"
    fi
    wait "$game" || status=$?
    game=
    kill -CONT "$sound_server"
    [ "$status" -eq 0 ] || fail "server stopped $1: the game exited with $status"
    grep -q $'^Sectors\t26\r$' "$work/gyrovant.ini" || fail "server stopped $1: settings not saved"
    local ms=$(((end - start) / 1000000))
    echo "server stopped $1: the game ended $ms ms after Escape"
    # A second, with room for a loaded machine; it took minutes when the exit waited.
    [ "$ms" -lt 3000 ] || fail "server stopped $1: the game took $ms ms to end"
}
quit_while_stalled 1
quit_while_stalled before

# Clicks asked for while the server is stopped are dropped, not played when it goes on: a
# spin crossing many sectors under a stopped server, then the server goes on.
start_game 26 10 90
record_start "$work/stalled.raw"
kill -STOP "$sound_server"
xdotool windowfocus --sync "$main" key z
# The spin ends (about four seconds) while the server is stopped.
sleep 5
kill -CONT "$sound_server"
sleep 1.5
xdotool windowfocus --sync "$main" key Escape
wait "$game" || fail "the game exited with an error after the stall"
game=
record_stop
stalled=$("$onsets" count "$work/stalled.raw" | tr '\n' ' ')
heard=$(wc -w <<< "$stalled")
# At most the click that was with the server when it stopped, and one asked for just then.
[ "$heard" -le 2 ] || fail "after the stall $heard clicks came out (at $stalled ms)"
echo "after the stall: $heard clicks"
echo "sound e2e passed"
