#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the Wine runs need, only when
# some are missing. Runs as root, or through sudo.
set -euo pipefail
packages=(
  cmake g++ make pkg-config python3 clang libclang-rt-14-dev libgtest-dev libbenchmark-dev libpng-dev libgif-dev
  g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64
  wine wine64 fonts-wine xvfb xdotool x11-utils x11-xserver-utils imagemagick fonts-ipafont-gothic locales
  libx11-dev libxext-dev libxfixes-dev libxrandr-dev libxinerama-dev xscreensaver
  xscreensaver-data
  xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils
  librsvg2-dev libcairo2-dev libimagequant-dev nsis zip
  osslsigncode openssl python3 unzip 7zip softhsm2 libengine-pkcs11-openssl
  dpkg-dev lintian mmdebstrap gdb desktop-file-utils python3-gi gir1.2-glib-2.0
  lld wasi-libc libc++-dev-wasm32 libclang-rt-dev-wasm32 chromium firefox-esr nodejs
  libwayland-dev wayland-protocols libwayland-bin sway weston grim wtype swayidle swaylock swaybg libgl1-mesa-dri libegl-mesa0
)
# The page tests' npm: Debian's package, unless a Node.js of another origin brings its own.
command -v npm >/dev/null 2>&1 || packages+=(npm)
# The dialog's tests run under a Japanese and an English user interface.
ui_locales=(ja_JP.UTF-8 en_US.UTF-8)
make_locales() {
  local generate=0
  for name in "${ui_locales[@]}"; do
    locale -a 2>/dev/null | grep -qix "${name/UTF-8/utf8}" && continue
    $sudo sed -i "s/^# *$name UTF-8/$name UTF-8/" /etc/locale.gen
    grep -q "^$name UTF-8" /etc/locale.gen || echo "$name UTF-8" | $sudo tee -a /etc/locale.gen >/dev/null
    generate=1
  done
  [ $generate -eq 0 ] || $sudo locale-gen >/dev/null
}
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$package")
done
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
if [ ${#missing[@]} -eq 0 ]; then
  make_locales
  exit 0
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
make_locales
