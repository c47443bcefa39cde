#!/usr/bin/env bash
# Installs the Debian packages needed to build, run and test Gyrovant.
# Idempotent: does nothing when every package is already installed.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config make
  qt6-base-dev qt6-base-private-dev libgl-dev libxcb1-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libcanberra-dev libcanberra-pulse pulseaudio pulseaudio-utils
  fonts-liberation2 fonts-dejavu-core fontconfig
  xvfb xauth xdotool imagemagick x11-utils x11-xkb-utils x11-xserver-utils openbox
  dpkg-dev fakeroot file lintian desktop-file-utils appstream
  qt6-wayland weston libweston-10-dev
  dbus-daemon at-spi2-core libglib2.0-bin
  orca speech-dispatcher python3-pyatspi
  libx11-dev hyperfine
  clang libclang-rt-14-dev clang-format shellcheck
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
