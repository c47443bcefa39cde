#!/usr/bin/env bash
# --help and --version answer without a display and exit with 0; the old switches are not
# mistaken for them and start the game as before.
# Usage: cli-test.sh <gyrovant executable> <version>
set -euo pipefail
# shellcheck source=testlib.sh
source "$(dirname "$0")/testlib.sh"

exe=$(readlink -f "$1")
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A copy, so a run that starts the game keeps its settings file here.
cp "$exe" "$work/gyrovant"
mkdir -m 700 "$work/run"
cd "$work"


info() { # args... -> output; no display of any kind
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ./gyrovant "$@"
}

for args in "--help" "-nosplash --help" "--help -NOABOUT game.txt" "--bogus --help" \
    "--version --help"; do
    # shellcheck disable=SC2086
    out=$(info $args) || fail "'$args' exited with $?"
    grep -q '^Usage: .*gyrovant \[options\]' <<<"$out" || fail "'$args' printed no usage: $out"
    for word in --help --version -nosplash Escape Shift+F10 "Menu key"; do
        grep -q -- "$word" <<<"$out" || fail "'$args': the usage does not mention $word"
    done
done

# Qt's options are not the game's: the usage offers none of them.
out=$(info --help)
! grep -q -- '--help-all\|-platform\|-style\|-h,\|-v,' <<<"$out" ||
    fail "the usage lists options the game does not take: $out"

for args in "--version" "-noabout --version"; do
    # shellcheck disable=SC2086
    out=$(info $args) || fail "'$args' exited with $?"
    [ "$out" = "gyrovant $version" ] || fail "'$args' printed '$out'"
done

# An answer that cannot be written is a failure, told in one line.
for args in "--help" "--version"; do
    for out in "/dev/full" "closed"; do
        status=0
        if [ "$out" = closed ]; then
            info "$args" >&- 2>"$work/err" || status=$?
        else
            info "$args" >"$out" 2>"$work/err" || status=$?
        fi
        { [ "$status" -eq 1 ] && [ "$(wc -l <"$work/err")" -eq 1 ]; } ||
            fail "'$args' with standard output $out: status $status, said: $(cat "$work/err")"
    done
done

[ ! -e gyrovant.ini ] || fail "an information switch wrote the settings file"

# Anything else starts the game (here on the offscreen platform, until it is stopped).
# Only the two long spellings answer: the short and single-dash ones are arguments like any other.
for args in "-nosplash" "-NOABOUT" "-noabout -x game.txt" "-hv" "-h" "-?" "-help" "-v" "-version" \
    "--help-all"; do
    status=0
    # shellcheck disable=SC2086
    out=$(XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=offscreen timeout 3 ./gyrovant $args 2>&1) ||
        status=$?
    [ "$status" -eq 124 ] || fail "'$args' did not start the game (exit $status): $out"
    ! grep -q 'Usage:' <<<"$out" || fail "'$args' printed the usage"
done
# No display to open: one line naming it, exit status 1, no abort and so no core file.
for display in unset ":93" "garbage"; do
    status=0
    err=$( (
        ulimit -c unlimited
        if [ "$display" = unset ]; then
            exec env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE \
                XDG_RUNTIME_DIR="$work/run" ./gyrovant
        fi
        exec env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE DISPLAY="$display" \
            XDG_RUNTIME_DIR="$work/run" ./gyrovant
    ) 2>&1 >/dev/null) || status=$?
    [ "$status" -eq 1 ] || fail "DISPLAY $display: exit status $status: $err"
    [ "$(wc -l <<<"$err")" -eq 1 ] || fail "DISPLAY $display: more than one line: $err"
    if [ "$display" = unset ]; then
        grep -q 'DISPLAY is not set' <<<"$err" || fail "DISPLAY unset: the line does not say so: $err"
    else
        grep -qF "\"$display\"" <<<"$err" || fail "DISPLAY $display: the line does not name it: $err"
    fi
    ! ls core* >/dev/null 2>&1 || fail "DISPLAY $display: a core file was left"
done
echo "cli passed"
