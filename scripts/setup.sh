#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Orbitrove need.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config ccache mold
  clang libclang-rt-14-dev
  qt6-base-dev libgl1-mesa-dev libboost-dev libzip-dev libsqlite3-dev libgtest-dev libgmock-dev
  xvfb xauth x11-utils xdotool imagemagick fonts-dejavu-core fonts-liberation
  python3 python3-pyftpdlib zip unzip curl
  systemd
  wine wine64 fonts-wine
  librsvg2-bin dpkg-dev lintian desktop-file-utils appstream man-db
  libcurl4-openssl-dev zlib1g-dev openssl nginx gzip
  dbus-daemon at-spi2-core python3-pyatspi libsystemd-dev
  g++-mingw-w64-x86-64-posix libz-mingw-w64-dev nsis
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
