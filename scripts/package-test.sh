#!/usr/bin/env bash
# Installs the package into a temporary root, runs the installed program from there under
# Xvfb with a temporary home, spins once and quits; checks the layout, that the click sound
# was found in the installed data folder, and that the settings went to the home's
# configuration folder and nowhere into the installed tree.
# The desktop entry promises startup notification: the program must end the launcher's
# startup sequence (X11 "remove" message for its DESKTOP_STARTUP_ID), watched by startup-watch.
# Usage: package-test.sh <folder holding the .deb> <version> <startup-watch>
set -euo pipefail
# shellcheck source=testlib.sh
source "$(dirname "$0")/testlib.sh"

debs=("$1"/gyrovant_*.deb)
{ [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ]; } || { echo "FAIL: expected one package in $1" >&2; exit 1; }
deb=$(readlink -f "${debs[0]}")
version=$2
watch=$(readlink -f "$3")
in_xvfb 1280x1024 "$0" "$@"
unset QT_QPA_PLATFORM XDG_CONFIG_HOME XDG_DATA_HOME

work=$(mktemp -d)
pid=
watcher=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; [ -n "$watcher" ] && kill "$watcher" 2>/dev/null; rm -rf "$work"' EXIT
root="$work/root"
fail() {
    echo "FAIL: $*" >&2
    [ -f "$work/log" ] && sed 's/^/  log: /' "$work/log" >&2
    exit 1
}

dpkg -x "$deb" "$root"
exe="$root/usr/games/gyrovant"
for file in usr/games/gyrovant usr/share/gyrovant/clickfast.wav usr/share/man/man6/gyrovant.6.gz \
    usr/share/doc/gyrovant/copyright usr/share/doc/gyrovant/changelog.Debian.gz; do
    [ -f "$root/$file" ] || fail "the package lacks $file"
done
desktop=$(find "$root/usr/share/applications" -name '*.desktop')
[ "$(wc -l <<<"$desktop")" -eq 1 ] || fail "expected one desktop entry: $desktop"
id=$(basename "$desktop" .desktop)
[ -f "$root/usr/share/metainfo/$id.metainfo.xml" ] || fail "no metainfo named after $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" \
    "$root/usr/share/metainfo/$id.metainfo.xml" || fail "the metainfo does not launch $id"
icon=$(sed -n 's/^Icon=//p' "$desktop")
grep -qx 'StartupNotify=true' "$desktop" || fail "the desktop entry does not ask for startup notification"
for size in 16 22 24 32 48 64 128 256; do
    png="$root/usr/share/icons/hicolor/${size}x${size}/apps/$icon.png"
    [ "$(identify -format '%w %h' "$png" 2>/dev/null)" = "$size $size" ] || fail "icon $png is not $size x $size"
done
[ "$("$exe" --version)" = "gyrovant $version" ] || fail "the installed program's --version"

home="$work/home"
mkdir -p "$home"
mkdir -m 700 "$work/run"
export HOME="$home" XDG_RUNTIME_DIR="$work/run"
"$watch" >"$work/startup" &
watcher=$!
for _ in $(seq 1 50); do
    grep -qx ready "$work/startup" && break
    sleep 0.1
done
grep -qx ready "$work/startup" || fail "startup-watch did not start"
# As a launcher starts it: with a startup id in the environment.
startup_id="gyrovant-test-$$_TIME0"
# The home is the current folder, so the sound is not found there by chance.
(cd "$home" && DESKTOP_STARTUP_ID="$startup_id" QT_LOGGING_RULES="gyrovant.sound.debug=true" \
    exec "$exe" -NOSPLASH --bogus >"$work/log" 2>&1) &
pid=$!
main=$(pass_new_game_dialog) || fail "the New Game dialog or the main window did not appear"
for _ in $(seq 1 50); do
    grep -qxF "remove: ID=$startup_id" "$work/startup" && break
    sleep 0.1
done
grep -qxF "remove: ID=$startup_id" "$work/startup" ||
    fail "the program did not end its startup notification: $(cat "$work/startup")"
xdotool windowfocus --sync "$main" key space
for _ in $(seq 1 50); do
    grep -q 'clickfast.wav:' "$work/log" && break
    sleep 0.2
done
xdotool windowfocus --sync "$main" key Escape
wait "$pid" || fail "the installed program exited with an error"
pid=

grep -qx "gyrovant.sound: clickfast.wav: $root/usr/share/gyrovant/clickfast.wav" "$work/log" ||
    fail "the click did not play the installed sound"
! grep -q 'not found' "$work/log" || fail "a click found no sound"
ini="$home/.config/gyrovant/gyrovant.ini"
[ -f "$ini" ] || fail "no settings file at $ini: $(find "$home" -type f)"
grep -q $'^Sectors\t12\r$' "$ini" || fail "the settings file lacks the game settings: $(cat -A "$ini")"
stray=$(find "$root" -name '*.ini')
[ -z "$stray" ] || fail "settings written into the installed tree: $stray"
echo "package install passed"
