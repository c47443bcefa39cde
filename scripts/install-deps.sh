#!/usr/bin/env bash
# Installs the Debian packages Gyrovant needs. Idempotent: does nothing when every package is
# already installed.
# Usage: install-deps.sh [run|package|test]
#   run      building and running the game (make run)
#   package  run, plus building the Debian package (make package)
#   test     package, plus every test tool (make test, make sanitize, make fuzz)
set -euo pipefail

set_name=${1:-test}

# Building and running the game.
run_packages=(
  build-essential cmake ninja-build pkg-config make
  qt6-base-dev qt6-base-private-dev libgl-dev libxcb1-dev libwayland-dev
  libcanberra-dev libcanberra-pulse
  fonts-liberation2 fonts-dejavu-core fontconfig
)

# Building the Debian package.
package_packages=(
  dpkg-dev file
)

# The tests, benchmarks and instrumented builds. A name with @WESTON@ is completed with the
# major version of the weston the release offers.
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  pulseaudio pulseaudio-utils
  xvfb xauth xdotool imagemagick x11-utils x11-xkb-utils x11-xserver-utils openbox
  kwin-x11 kwin-style-breeze mutter python3-dbus
  gnome-shell kwin-wayland plasma-wayland-protocols sway wtype
  fakeroot lintian desktop-file-utils appstream
  qt6-wayland weston libweston-@WESTON@-dev wayland-protocols libwayland-bin
  dbus-daemon at-spi2-core libglib2.0-bin
  orca speech-dispatcher python3-pyatspi
  libx11-dev
  clang libclang-rt-dev clang-format shellcheck
)

case $set_name in
  run) packages=("${run_packages[@]}") ;;
  package) packages=("${run_packages[@]}" "${package_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${package_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: $0 [run|package|test]" >&2; exit 2 ;;
esac

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
updated=
update() {
  [ -n "$updated" ] && return 0
  "${sudo[@]}" apt-get update -q
  updated=1
}

# The libweston API changes with each major version, so the development files must be those
# of the compositor the tests run: the version weston's own library dependency names.
weston_major() {
  apt-cache depends weston 2>/dev/null | sed -n 's/^ *Depends: libweston-\([0-9][0-9]*\)-0$/\1/p' |
    head -n 1
}
if [[ " ${packages[*]} " == *@WESTON@* ]]; then
  major=$(weston_major)
  if [ -z "$major" ]; then
    update
    major=$(weston_major)
  fi
  [ -n "$major" ] || { echo "$0: this release offers no weston" >&2; exit 1; }
  packages=("${packages[@]/@WESTON@/$major}")
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
update
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
