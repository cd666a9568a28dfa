#!/usr/bin/env bash
# Makes the Debian package of the XScreenSaver hack and zintra-wayland from a source
# tree: a build of the two alone with Debian's build flags, installed stripped under
# /usr, the man pages compressed, the copyright (from LICENSE) and a changelog in
# /usr/share/doc/zintra, and the dependencies that dpkg-shlibdeps finds; beside it
# zintra-dbgsym, the two programs' debug symbols by build id. The same tree gives the same bytes
# from any folder on any day: every time stamp is SOURCE_DATE_EPOCH (by default the
# time of the tree's last commit), the owner is root and the file order fixed.
# usage: make-deb.sh OUT_DIR [SOURCE_DIR]   prints the package's path (not the dbgsym's)
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: make-deb.sh OUT_DIR [SOURCE_DIR]" >&2; exit 2; }
mkdir -p "$1"
out=$(cd "$1" && pwd)
src=$(cd "${2:-$(dirname "$0")/..}" && pwd)
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$src" log -1 --format=%ct) ||
    { echo "make-deb: set SOURCE_DATE_EPOCH outside a git clone" >&2; exit 1; }
fi
export SOURCE_DATE_EPOCH TZ=UTC LC_ALL=C
umask 022
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
log=$work/build.log
run() {
  "$@" >>"$log" 2>&1 || { tail -40 "$log" >&2; echo "make-deb: failed: $*" >&2; exit 1; }
}

# Debian's flags, hardening included; the source and build folders are written as
# fixed names so that the folder does not change the program.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
map="-ffile-prefix-map=$src=. -ffile-prefix-map=$work=."
CFLAGS="$(cd "$src" && dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS) $map"
CXXFLAGS="$(cd "$src" && dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS) $map"
LDFLAGS=$(dpkg-buildflags --get LDFLAGS)
export CFLAGS CXXFLAGS LDFLAGS
run cmake -S "$src" -B "$work/build" -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr \
  -DBUILD_TESTING=OFF -DZINTRA_WINDOWS=OFF -DZINTRA_TOOLS=OFF -DZINTRA_WEB=OFF -DZINTRA_X11=ON -DZINTRA_WAYLAND=ON
run cmake --build "$work/build" -j"$(nproc)"
root=$work/root
DESTDIR=$root run cmake --install "$work/build"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$work/build/CMakeCache.txt")
arch=$(dpkg --print-architecture)

# Debug symbols as Debian ships them: each program's debug sections in a zintra-dbgsym
# package beside this one, where debuggers find them by the program's build id.
programs=(usr/libexec/xscreensaver/zintra usr/bin/zintra-wayland)
dbgsym=$work/dbgsym
build_ids=()
for program in "${programs[@]}"; do
  build_id=$(readelf -n "$root/$program" | sed -n 's/^ *Build ID: *\([0-9a-f]*\)$/\1/p')
  [ -n "$build_id" ] || { echo "make-deb: $program has no build id" >&2; exit 1; }
  build_ids+=("$build_id")
  debug_file=$dbgsym/usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug
  mkdir -p "$(dirname "$debug_file")"
  run objcopy --only-keep-debug --compress-debug-sections "$root/$program" "$debug_file"
  chmod 644 "$debug_file"
  # As Debian strips: no compiler notes either.
  strip --remove-section=.comment --remove-section=.note "$root/$program"
done
gzip -9n "$root/usr/share/man/man6/zintra.6" "$root/usr/share/man/man6/zintra-wayland.6"
doc=$root/usr/share/doc/zintra
mkdir -p "$doc"
# A licence's text as the copyright format indents it: blank lines as "." lines.
licence_text() { sed '/./,$!d' | sed 's/^$/./; s/^/ /'; }
# The licence in a protocol file's <copyright>, its Copyright lines left out.
protocol_licence() {
  sed -n '/<copyright>/,/<\/copyright>/p' "$1" | sed '1d;$d' | sed '/Copyright ©/d' | sed 's/^ *//' | licence_text
}
# The licence in the machine-readable copyright format; Debian calls this text Expat.
{
  echo "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"
  echo "Upstream-Name: Zintra"
  echo
  echo "Files: *"
  sed -n 's/^Copyright (c) /Copyright: /p' "$src/LICENSE"
  echo "License: Expat"
  sed '1,/^Copyright/d' "$src/LICENSE" | licence_text
  # zintra-wayland carries code generated from the layer-shell protocol: its licence.
  echo
  echo "Files: wayland/protocols/wlr-layer-shell-unstable-v1.xml"
  echo "Copyright: 2017 Drew DeVault"
  echo "License: HPND-sell-variant"
  protocol_licence "$src/wayland/protocols/wlr-layer-shell-unstable-v1.xml"
  # And code generated from two protocols of Debian's wayland-protocols.
  protocols=$(pkg-config --variable=pkgdatadir wayland-protocols)
  xdg_files=("$protocols/stable/xdg-shell/xdg-shell.xml" "$protocols/unstable/xdg-output/xdg-output-unstable-v1.xml")
  echo
  echo "Files: wayland-protocols/stable/xdg-shell/xdg-shell.xml wayland-protocols/unstable/xdg-output/xdg-output-unstable-v1.xml"
  sed -n 's/^ *Copyright © */ /p' "${xdg_files[@]}" | sort -u | sed '1s/^ /Copyright: /'
  echo "License: MIT"
  protocol_licence "${xdg_files[0]}"
  echo "Comment: zintra-wayland holds the code wayland-scanner generates from these files."
} >"$doc/copyright"

mkdir -p "$work/debian"
cp "$src/packaging/deb/control" "$work/debian/control"
cat >"$work/debian/changelog" <<CHANGELOG
zintra ($version) unstable; urgency=medium

  * Zintra $version: the XScreenSaver hack and zintra-wayland of the release of
    that version.

 -- $(sed -n 's/^Maintainer: //p' "$src/packaging/deb/control")  $(date -R -d "@$SOURCE_DATE_EPOCH")
CHANGELOG
gzip -9n <"$work/debian/changelog" >"$doc/changelog.gz"

mkdir -p "$root/DEBIAN"
(cd "$work" &&
  run dpkg-shlibdeps -Tdebian/substvars "${programs[@]/#/root/}" &&
  run dpkg-gencontrol -pzintra -Proot -Tdebian/substvars -fdebian/files)
(cd "$root" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$root/DEBIAN/md5sums"
chmod -R u+rwX,go+rX,go-w "$root"
chmod 644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"
find "$root" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
deb=$out/zintra_${version}_${arch}.deb
run dpkg-deb --root-owner-group -Zxz --build "$root" "$deb"

# Its documentation is zintra's, which it depends on, as in Debian's own dbgsyms.
mkdir -p "$dbgsym/DEBIAN" "$dbgsym/usr/share/doc"
ln -s zintra "$dbgsym/usr/share/doc/zintra-dbgsym"
cat >"$dbgsym/DEBIAN/control" <<CONTROL
Package: zintra-dbgsym
Source: zintra
Version: $version
Auto-Built-Package: debug-symbols
Architecture: $arch
Maintainer: $(sed -n 's/^Maintainer: //p' "$src/packaging/deb/control")
Installed-Size: $(du -sk --apparent-size "$dbgsym/usr" | cut -f1)
Depends: zintra (= $version)
Section: debug
Priority: optional
Description: debug symbols for zintra
Build-Ids: ${build_ids[*]}
CONTROL
(cd "$dbgsym" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$dbgsym/DEBIAN/md5sums"
chmod -R u+rwX,go+rX,go-w "$dbgsym"
chmod 644 "$dbgsym/DEBIAN/control" "$dbgsym/DEBIAN/md5sums"
find "$dbgsym" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
run dpkg-deb --root-owner-group -Zxz --build "$dbgsym" "$out/zintra-dbgsym_${version}_${arch}.deb"
echo "$deb"
