#!/usr/bin/env bash
# The click's cost to the interface thread, measured against a private sound server with a
# null sink (the same set-up as the sound end-to-end test).
# Usage: click-cost.sh <build dir> [clicks, default 100]
set -euo pipefail

build=$(readlink -f "${1:-build}")
clicks=${2:-100}
work=$(mktemp -d)
sound_server=
trap '[ -n "$sound_server" ] && kill "$sound_server" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
# shellcheck source=../scripts/testlib.sh
source "$(dirname "$0")/../scripts/testlib.sh"
start_sound_server "$work" || { echo "the sound server did not start" >&2; exit 1; }
cp "$build/bench/click_cost" "$build/game/clickfast.wav" "$work/"
(cd "$work" && ./click_cost "$clicks")
