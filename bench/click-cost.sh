#!/usr/bin/env bash
# The click's cost to the interface thread, measured against a private sound server with a
# null sink (the same set-up as the sound end-to-end test).
# Usage: click-cost.sh <build dir> [clicks, default 100]
set -euo pipefail

build=$(readlink -f "${1:-build}")
clicks=${2:-100}
work=$(mktemp -d)
server=
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/run"
chmod 700 "$work/run"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/run" PULSE_SERVER="unix:$work/pulse.sock"
pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --system=false \
    --disallow-exit --log-target=file:"$work/pulse.log" \
    -L "module-null-sink sink_name=test_sink rate=44100 norewinds=1" \
    -L "module-native-protocol-unix auth-anonymous=1 socket=$work/pulse.sock" &
server=$!
for _ in $(seq 1 100); do
    pactl info >/dev/null 2>&1 && break
    sleep 0.1
done
cp "$build/bench/click_cost" "$build/game/clickfast.wav" "$work/"
(cd "$work" && ./click_cost "$clicks")
