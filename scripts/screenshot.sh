#!/usr/bin/env bash
# Takes the picture shown in the README and the desktop metadata from the real game under
# Xvfb: a wheel of 12 numbers at rest after a spin to 7.
# Usage: screenshot.sh <gyrovant executable> <clickfast.wav> <output.png>
set -euo pipefail
# shellcheck source=testlib.sh
source "$(dirname "$0")/testlib.sh"

exe=$(readlink -f "$1")
wav=$(readlink -f "$2")
out=$(readlink -f "$3")
in_xvfb 1280x1024 "$0" "$@"

work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
cp "$exe" "$work/gyrovant"
cp "$wav" "$work/clickfast.wav"
mkdir -m 700 "$work/run"
export XDG_RUNTIME_DIR="$work/run"
printf 'Sectors\t12\r\nAlpha\t0\r\nEliminate\t0\r\nRevs\t2\r\nFriction\t90\r\n' > "$work/gyrovant.ini"

(cd "$work" && exec ./gyrovant) &
pid=$!
main=$(pass_new_game_dialog) || { echo "the New Game dialog or the main window did not appear" >&2; exit 1; }
xdotool windowfocus --sync "$main" key 7
# At rest once two pictures a second apart are the same.
import -window "$main" "$work/a.png"
for _ in $(seq 1 30); do
    sleep 1
    import -window "$main" "$work/b.png"
    [ "$(compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1)" = "0" ] && break
    mv "$work/b.png" "$work/a.png"
done
cp "$work/b.png" "$out"
xdotool windowfocus --sync "$main" key Escape
wait "$pid"
pid=
echo "wrote $out"
