#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the Wine runs need, only when
# some are missing. Runs as root, or through sudo.
set -euo pipefail
packages=(
  cmake g++ make pkg-config clang libclang-rt-14-dev libgtest-dev libbenchmark-dev libpng-dev libgif-dev
  g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64
  wine wine64 fonts-wine xvfb xdotool x11-utils imagemagick fonts-ipafont-gothic
  libx11-dev libxext-dev xscreensaver
  librsvg2-dev libcairo2-dev libimagequant-dev nsis zip
  dpkg-dev lintian mmdebstrap
)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
