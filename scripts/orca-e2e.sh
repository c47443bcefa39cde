#!/usr/bin/env bash
# What a blind player hears: the real game under Xvfb and openbox with Debian's screen reader
# (Orca) on a private session bus and accessibility bus, driven by keys alone. What Orca speaks
# is read from its debug log. Orca and the game run as an ordinary user, as on a desktop.
# Usage: orca-e2e.sh <gyrovant executable> <clickfast.wav>
# ORCA_E2E_KEEP=<dir> keeps Orca's log and the screenshots there.
set -euo pipefail

# --- Stage 1: a folder of its own, handed to an ordinary user when run as root.
if [ -z "${ORCA_E2E_STAGE:-}" ]; then
    exe=$(readlink -f "$1")
    wav=$(readlink -f "$2")
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    cp "$exe" "$work/gyrovant"
    cp "$wav" "$work/clickfast.wav"
    cp "$0" "$work/orca-e2e.sh"
    keep=${ORCA_E2E_KEEP:-}
    as_user=()
    if [ "$(id -u)" -eq 0 ]; then
        # Orca refuses to run as root; the game and it share one ordinary user.
        chown -R nobody:"$(id -gn nobody)" "$work"
        as_user=(runuser -u nobody --)
    fi
    status=0
    "${as_user[@]}" env -i PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 \
        ORCA_E2E_STAGE=2 WORK="$work" \
        xvfb-run -a -s "-screen 0 1280x1024x24" \
        dbus-run-session -- bash "$work/orca-e2e.sh" || status=$?
    if [ -n "$keep" ]; then
        mkdir -p "$keep"
        cp -r "$work/orca.log" "$work/shots" "$keep/" 2>/dev/null || true
    fi
    exit "$status"
fi

# --- Stage 2: inside the X server and the session bus, as the ordinary user.
# shellcheck disable=SC2153 # WORK comes from stage 1
cd "$WORK"
export HOME="$WORK/home" XDG_RUNTIME_DIR="$WORK/run" XDG_CONFIG_HOME="$WORK/home/.config"
export XDG_DATA_HOME="$WORK/home/.local/share" XDG_CACHE_HOME="$WORK/home/.cache"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME/orca" "$XDG_CACHE_HOME" "$WORK/shots"
mkdir -p "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
log="$WORK/orca.log"
pids=()
cleanup() {
    local p alive
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    for _ in $(seq 1 30); do
        alive=
        for p in "${pids[@]}"; do kill -0 "$p" 2>/dev/null && alive=1; done
        [ -z "$alive" ] && return 0
        sleep 0.1
    done
    # Orca may linger over its shut-down; nothing of this run may outlive it.
    {
        for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null || true; done
        wait
    } 2>/dev/null || true
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    import -window root "$WORK/shots/failure.png" 2>/dev/null || true
    echo "--- what Orca said:" >&2
    grep -o "SPEECH OUTPUT: '.*'" "$log" >&2 || true
    echo "--- the last events Orca saw:" >&2
    grep "EVENT MANAGER: [a-z]*:" "$log" | tail -n 20 >&2 || true
    exit 1
}

# --- The window manager.
openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)

# --- The accessibility bus, before Orca and the game: the session bus starts it on this first
# call, which switches it on. Its launcher's options differ between releases (at-spi2-core 2.62
# aborts on --a11y and --screen-reader), its status interface does not.
gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
    --method org.freedesktop.DBus.Properties.Set org.a11y.Status IsEnabled '<true>' >/dev/null ||
    fail "the accessibility bus did not start"

# --- Speech: the dummy voice on a silent sound card, so the speech server starts at all.
cat > "$HOME/.asoundrc" <<'EOF'
pcm.!default { type null }
ctl.!default { type hw card 0 }
EOF
speechd="$XDG_CONFIG_HOME/speech-dispatcher"
mkdir -p "$speechd" "$WORK/speechd-log"
cat > "$speechd/speechd.conf" <<EOF
LogLevel 3
LogDir "$WORK/speechd-log"
AudioOutputMethod "alsa"
AddModule "dummy" "sd_dummy" ""
DefaultModule dummy
EOF
speech-dispatcher --run-single --timeout 0 --config-dir "$speechd" >/dev/null 2>&1 &
pids+=($!)

# --- Orca, its debug log written line by line.
cat > "$XDG_DATA_HOME/orca/orca-customizations.py" <<'EOF'
import orca.debug
import orca.settings
if orca.debug.debugFile is not None:
    orca.debug.debugFile.reconfigure(line_buffering=True)
orca.settings.enableTutorialMessages = False
orca.settings.enableKeyEcho = False
EOF
orca --debug-file="$log" >/dev/null 2>&1 &
pids+=($!)
# It may take longer to quit than the clean-up waits; no report of its end is wanted.
disown
# A loaded machine may take a while to start Orca and its speech server.
for _ in $(seq 1 300); do
    grep -q "SPEECH OUTPUT" "$log" 2>/dev/null && break
    sleep 0.2
done
if ! grep -q "SPEECH OUTPUT" "$log" 2>/dev/null; then
    echo "--- the end of Orca's log:" >&2
    tail -n 30 "$log" >&2 2>/dev/null || echo "(no log)" >&2
    fail "Orca did not start speaking"
fi

# Every utterance so far, one a line: the lines of a long one are joined with spaces.
utterances() {
    /usr/bin/python3 - "$log" <<'PY'
import re, sys
text = open(sys.argv[1], encoding="utf-8", errors="replace").read()
for said in re.findall(r"SPEECH OUTPUT: '(.*?)' ?\{'", text, re.S):
    print(" ".join(said.split()))
PY
}

heard=0
# Waits (at most 30 s) until Orca says something that matches the pattern (an extended
# regular expression), after whatever the last wait found; prints the utterance.
expect_said() {
    local pattern=$1 what=$2 found
    for _ in $(seq 1 150); do
        found=$(utterances | tail -n +$((heard + 1)) | grep -n -E -m 1 -- "$pattern" || true)
        if [ -n "$found" ]; then
            heard=$((heard + ${found%%:*}))
            echo "  Orca: ${found#*:}"
            return 0
        fi
        sleep 0.2
    done
    fail "Orca did not say $what (/$pattern/)"
}

# How many utterances after the last one a wait found match the pattern.
count_said() {
    utterances | tail -n +$((heard + 1)) | grep -c -E -- "$1" || true
}

press() {
    xdotool key --delay 100 "$@"
}

# Opens the menu from the keyboard, with the Menu key: newer keymaps make xdotool add Alt to
# Shift+F10. After a box closes, the focus may come back to the wheel only after the key, on a
# loaded machine: the key is pressed again until Orca says the menu.
open_menu() {
    for _ in 1 2 3; do
        press Menu
        for _ in $(seq 1 25); do
            if [ "$(count_said '^New Game')" -gt 0 ]; then
                expect_said "^New Game" "the menu"
                return 0
            fi
            sleep 0.2
        done
    done
    fail "Orca did not say the menu"
}

# Waits (at most 10 s) until no window of that title is shown.
wait_gone() {
    for _ in $(seq 1 50); do
        xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
        sleep 0.2
    done
    fail "the window $1 did not close"
}

# --- A stub in place of the desktop's opener: it notes what it was asked to open.
mkdir -p "$WORK/bin"
printf '#!/bin/sh\nprintf "%%s\\n" "$*" >> "%s/opened"\n' "$WORK" > "$WORK/bin/xdg-open"
chmod +x "$WORK/bin/xdg-open"

# --- The game: the file says 7 sectors, the dialog makes them 8.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 QT_QPA_PLATFORM=xcb
printf 'Sectors\t7\r\nAlpha\t1\r\nEliminate\t0\r\nRevs\t1\r\nFriction\t98\r\n' > gyrovant.ini
PATH="$WORK/bin:$PATH" ./gyrovant &
game=$!
pids+=("$game")

echo "New Game dialog"
expect_said "^Gyrovant( dialog|$)" "the dialog"
expect_said "^Start (push )?button" "the focused button"
import -window root "$WORK/shots/new-game.png"
# The tree a screen reader walks: a modal dialog, no frame inside it, spin buttons with
# their values and ranges.
tree=$(/usr/bin/python3 - <<'PY' 2>&1
import pyatspi
def walk(node):
    yield node
    for child in node:
        yield from walk(child)
app = next(a for a in pyatspi.Registry.getDesktop(0) if a is not None and a.name == "Gyrovant")
dialog = next(w for w in app if w.getRole() == pyatspi.ROLE_DIALOG
              and w.getState().contains(pyatspi.STATE_SHOWING))
print("dialog modal" if dialog.getState().contains(pyatspi.STATE_MODAL) else "dialog not modal")
for node in walk(dialog):
    if node.getRole() == pyatspi.ROLE_FRAME:
        print("frame inside the dialog")
    if node.getRole() == pyatspi.ROLE_SPIN_BUTTON:
        v = node.queryValue()
        print("%s: %g in %g..%g by %g" % (node.name, v.currentValue, v.minimumValue,
                                          v.maximumValue, v.minimumIncrement))
PY
)
printf '%s\n' "$tree" | sed 's/^/  tree: /'
expected_tree=$(printf '%s\n' "dialog modal" "Number Of Sectors: 7 in 3..26 by 1" \
    "Number Of Rotations: 1 in 1..10 by 1" "Friction (%): 98 in 1..98 by 1")
[ "$tree" = "$expected_tree" ] || fail "the dialog's accessible tree differs"
press Tab
expect_said "^Number Of Sectors (7 spin button|spin button 7)" "the sectors field with its value"
press Up
expect_said "^8$" "the value after Up"
press Tab
expect_said "^Use Alphabet check box checked" "the alphabet check box and its state"
press Tab
expect_said "^Eliminate Winners check box not checked" "the elimination check box and its state"
press Tab
expect_said "^Number Of Rotations (1 spin button|spin button 1)" "the rotations field"
press Tab
expect_said "^Friction \(%\) (98 spin button|spin button 98)" "the friction field"
press Return

echo "The wheel"
expect_said "^Wheel, 8 sectors, letters" "the wheel with the count chosen in the dialog"
press c
expect_said "^Winner: C\.?$" "the winner"
# Spoken once: the wheel creeps on at rest, and nothing more is said without a key.
sleep 3
[ "$(count_said Winner)" -eq 0 ] || fail "the winner was spoken more than once"
import -window root "$WORK/shots/winner.png"

echo "Help"
open_menu
press Down Down Return
expect_said "^Message( dialog)? .*Random Spin: Press Enter" "the Help text"
press Tab
expect_said "^OK (push )?button" "Help's OK button"
import -window root "$WORK/shots/help.png"
press space
# Back at the wheel; Orca 43 says it again, Orca 48 does not (the box is gone by then).
wait_gone '^Message$'

echo "About"
open_menu
press Down Down Down Return
expect_said "^About( dialog|$)" "the About box"
press Tab
expect_said "^[^ ]+ link" "the web link"
link=$(utterances | sed -n "${heard}p" | sed 's/ link.*//')
import -window root "$WORK/shots/about-link.png"
press Return
for _ in $(seq 1 50); do
    [ -s "$WORK/opened" ] && break
    sleep 0.2
done
[ -s "$WORK/opened" ] || fail "Enter on the link opened nothing"
case "$(head -n 1 "$WORK/opened")" in
"$link"*) echo "  opened: $(head -n 1 "$WORK/opened")" ;;
*) fail "Enter on the link $link opened $(cat "$WORK/opened")" ;;
esac
press Tab
expect_said "link" "the e-mail link"
press Tab
expect_said "^Donate (push )?button" "the Donate button"
press Tab
expect_said "^OK (push )?button" "the About box's OK button"
press Escape
wait_gone '^About$'
press Escape
for _ in $(seq 1 50); do
    kill -0 "$game" 2>/dev/null || break
    sleep 0.2
done
! kill -0 "$game" 2>/dev/null || fail "Escape did not end the game"
echo "orca-e2e passed"
