#!/usr/bin/env bash
# Tries the README's two commands as a new user would, on a fresh Debian of the given release:
# makes a minimal root with debootstrap (from the mirror in this machine's apt configuration,
# whose settings for fetching it carries over), installs only git and make, clones the
# current commit into it and there
#   1. runs make run's set-up and build alone, checks that no test tool came with it, and
#      starts the game with make run under Xvfb: the New Game dialog must map, and Escape
#      (once for the dialog, once for the main window) must end the game without an error;
#   2. runs make test.
# The checker's own X tools (Xvfb, xdotool) are installed only after the first check.
# Usage (as root): fresh-debian.sh <release> [root folder]
# The root folder (default: a new folder under /var/tmp) is removed at the end unless
# KEEP_ROOT=1.
set -euo pipefail

release=${1:?usage: $0 <release> [root folder]}
src=$(git -C "$(dirname "$0")/.." rev-parse --show-toplevel)
commit=$(git -C "$src" rev-parse HEAD)
root=${2:-}
if [ -z "$root" ]; then
    root=$(mktemp -d "/var/tmp/gyrovant-$release.XXXXXX")
else
    mkdir -p "$root"
    [ -z "$(ls -A "$root")" ] || { echo "$0: $root is not empty" >&2; exit 2; }
fi
root=$(readlink -f "$root")
# It becomes the machine's /: mktemp's 0700 would lock every other user (_apt, nobody) out.
chmod 755 "$root"
[ "$(id -u)" -eq 0 ] || { echo "$0: debootstrap and chroot need root" >&2; exit 2; }

start=$SECONDS
step() { printf '=== [%s] %s\n' "$(date -u +%H:%M:%S)" "$*"; }

mounts=()
cleanup() {
    local status=$? pid m
    # Whatever a test left running inside the root (a server, a stuck game) holds its mounts.
    for pid in /proc/[0-9]*; do
        pid=${pid#/proc/}
        [ "$(readlink "/proc/$pid/root" 2>/dev/null)" = "$root" ] && kill -9 "$pid" 2>/dev/null
    done
    for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
        m=${mounts[i]}
        umount "$m" 2>/dev/null || umount -l "$m" || status=1
    done
    if [ "${KEEP_ROOT:-0}" != 1 ] && ! grep -q " $root/" /proc/mounts; then
        rm -rf --one-file-system "$root"
    fi
    echo "fresh-debian $release: $([ $status -eq 0 ] && echo passed || echo FAILED)" \
        "in $(((SECONDS - start) / 60)) min $(((SECONDS - start) % 60)) s"
    exit $status
}
trap cleanup EXIT
trap 'exit 130' INT TERM

if ! command -v debootstrap >/dev/null; then
    step "installing debootstrap"
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends debootstrap
fi

# The Debian archive this machine itself uses (not its security archive); apt expands the
# $(...) fields of the format itself.
# shellcheck disable=SC2016
mirror=$(apt-get indextargets --format '$(REPO_URI) $(LABEL) $(CODENAME)' 'Identifier: Packages' |
    awk '$2 == "Debian" && $3 !~ /-/ { print $1; exit }')
if [ -z "$mirror" ]; then
    # shellcheck disable=SC2016
    mirror=$(apt-get indextargets --format '$(REPO_URI)' 'Identifier: Packages' |
        grep -v security | head -n 1)
fi
[ -n "$mirror" ] || { echo "$0: no Debian mirror in this machine's apt configuration" >&2; exit 1; }

# A release newer than this machine's debootstrap is made the way unstable is.
script=()
[ -e "/usr/share/debootstrap/scripts/$release" ] || script=(/usr/share/debootstrap/scripts/sid)
step "debootstrap $release from $mirror into $root"
debootstrap --variant=minbase --include=git,make "$release" "$root" "$mirror" "${script[@]}" \
    >"$root.debootstrap.log" 2>&1 || { tail -n 30 "$root.debootstrap.log" >&2; exit 1; }
rm -f "$root.debootstrap.log"
# This machine's settings for fetching (validity of Release files, proxies) go with it, so the
# root fetches what this machine would, even from a mirror whose Release files are past date.
apt-config dump |
    grep -E '^Acquire::(Check-Valid-Until|Check-Date|Max-ValidTime|Min-ValidTime|[a-z]+::Proxy(::| ))' \
        >"$root/etc/apt/apt.conf.d/99fresh-debian-acquire" || true

in_root() { chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb LANG=C.UTF-8 \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"; }

mount -t proc proc "$root/proc" && mounts+=("$root/proc")
mount -t sysfs sysfs "$root/sys" && mounts+=("$root/sys")
# Slave mounts: what is mounted below the root's /dev never reaches this machine's /dev.
mount --bind /dev "$root/dev" && mounts+=("$root/dev")
mount --make-slave "$root/dev"
mount --bind /dev/pts "$root/dev/pts" && mounts+=("$root/dev/pts")
mount -t tmpfs -o mode=1777,nosuid,nodev shm "$root/dev/shm" && mounts+=("$root/dev/shm")
cp /etc/resolv.conf "$root/etc/resolv.conf"
# The root is thrown away: dpkg need not sync every file it unpacks.
echo force-unsafe-io >"$root/etc/dpkg/dpkg.cfg.d/fresh-debian-unsafe-io"
# No service starts inside the root.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod 755 "$root/usr/sbin/policy-rc.d"

step "cloning $commit"
git -C "$src" bundle create "$root/tmp/gyrovant.bundle" HEAD 2>/dev/null
in_root git clone -q /tmp/gyrovant.bundle /src/gyrovant
in_root git -C /src/gyrovant checkout -q --detach "$commit"
# From a shallow clone (as CI may make) the history stops where the source's does.
if [ "$(git -C "$src" rev-parse --is-shallow-repository)" = true ]; then
    cp "$(git -C "$src" rev-parse --path-format=absolute --git-path shallow)" \
        "$root/src/gyrovant/.git/shallow"
fi
rm "$root/tmp/gyrovant.bundle"

# 1. make run's set-up: make build is make run up to starting the game.
step "make build (make run's set-up)"
in_root make -C /src/gyrovant build
# (A sound server may come with the game's set-up: Debian 12's libcanberra-pulse needs one.)
test_tools=(libgtest-dev libbenchmark-dev weston lintian openbox xvfb xdotool clang clang-format
    appstream imagemagick)
for p in "${test_tools[@]}"; do
    # shellcheck disable=SC2016 # dpkg-query's own field
    if in_root dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        echo "FAIL: make run's set-up installed the test tool $p" >&2
        exit 1
    fi
done

step "make run under Xvfb"
in_root sh -c 'DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
    xvfb xauth xdotool >/dev/null'
cat >"$root/tmp/run-check.sh" <<'EOF'
set -eu
Xvfb :7 -screen 0 1280x1024x24 -nolisten tcp >/tmp/xvfb.log 2>&1 &
xvfb=$!
export DISPLAY=:7
for _ in $(seq 1 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.2; done
make -C /src/gyrovant run >/tmp/run.log 2>&1 &
game=$!
fail() { echo "FAIL: $*" >&2; cat /tmp/run.log >&2; kill "$game" "$xvfb" 2>/dev/null; exit 1; }
# make run configures again before it starts the game: wait up to 5 minutes for the dialog.
dialog=
for _ in $(seq 1 1500); do
    kill -0 "$game" 2>/dev/null || fail "make run ended before the New Game dialog mapped"
    dialog=$(xdotool search --onlyvisible --name '^Gyrovant$' 2>/dev/null | head -n 1) || true
    [ -n "$dialog" ] && break
    sleep 0.2
done
[ -n "$dialog" ] || fail "the New Game dialog did not map"
xdotool windowfocus --sync "$dialog" key Escape
main=
for _ in $(seq 1 50); do
    for w in $(xdotool search --onlyvisible --class gyrovant 2>/dev/null); do
        [ "$w" != "$dialog" ] && main=$w
    done
    [ -n "$main" ] && break
    sleep 0.2
done
[ -n "$main" ] || fail "the main window did not map after the dialog"
xdotool windowfocus --sync "$main" key Escape
for _ in $(seq 1 50); do kill -0 "$game" 2>/dev/null || break; sleep 0.2; done
kill -0 "$game" 2>/dev/null && fail "the game did not end on Escape"
wait "$game" || fail "make run failed"
kill "$xvfb"
echo "make run: the game started and quit on Escape"
EOF
in_root bash /tmp/run-check.sh

# 2. Every test, as a new user would run them.
step "make test"
in_root make -C /src/gyrovant test
step "done"
