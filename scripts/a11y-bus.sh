#!/usr/bin/env bash
# Runs a test program with a live accessibility bus, as a desktop with a screen reader has
# it: Xvfb, a private D-Bus session, the AT-SPI bus and registry (started on demand by the
# session bus), and accessibility switched on. Usage: a11y-bus.sh <program> [arguments]
set -euo pipefail

if [ -z "${A11Y_IN_SESSION:-}" ]; then
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    mkdir -m 700 "$work/runtime" "$work/home"
    A11Y_IN_SESSION=1 XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home" \
        xvfb-run -a dbus-run-session -- bash "$0" "$@"
    exit
fi

gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
    --method org.freedesktop.DBus.Properties.Set org.a11y.Status IsEnabled '<true>' >/dev/null
QT_QPA_PLATFORM=xcb exec "$@"
