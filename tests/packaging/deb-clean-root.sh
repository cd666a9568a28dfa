#!/usr/bin/env bash
# The Debian package in a clean Debian root (tests/packaging/clean-root.sh):
# `apt-get install ./zintra_VERSION_ARCH.deb` brings in what the hack needs and it runs
# from its installed path; purging it and what it brought leaves the root as it was,
# file for file.
# usage: deb-clean-root.sh DEB_DIR CACHE_DIR
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../shell/test-lib.sh"
source "$here/clean-root.sh"

if [ "${1:-}" = inside ]; then
  root=$2 deb=$3
  cp "$deb" "$root/tmp/"
  deb=/tmp/${deb##*/}
  for library in libx11-6 libxext6 libxrandr2 libxinerama1 libwayland-client0; do
    ! installed $library || die "the clean root already has $library"
  done
  snapshot >"$root/tmp/before"
  apt_get install "$deb"
  installed zintra || die "zintra is not installed after apt-get install $deb"
  for library in libx11-6 libxext6 libxrandr2 libxinerama1 libwayland-client0; do
    installed $library || die "installing the package did not bring in $library"
  done
  in_root /usr/libexec/xscreensaver/zintra --help >"$root/tmp/help" 2>&1 ||
    die "the installed hack does not run: $(head -c 600 "$root/tmp/help")"
  grep -q -- '--root' "$root/tmp/help" || die "the installed hack's --help does not name --root"
  in_root /usr/bin/zintra-wayland --help >"$root/tmp/help" 2>&1 ||
    die "the installed zintra-wayland does not run: $(head -c 600 "$root/tmp/help")"
  in_root dpkg -L zintra >"$root/tmp/files"
  for file in /usr/libexec/xscreensaver/zintra /usr/share/xscreensaver/config/zintra.xml \
      /usr/share/man/man6/zintra.6.gz /usr/bin/zintra-wayland /usr/share/man/man6/zintra-wayland.6.gz \
      /usr/share/doc/zintra/copyright /usr/share/doc/zintra/changelog.gz \
      /usr/share/applications/screensavers/zintra.desktop; do
    grep -qx "$file" "$root/tmp/files" || die "the package does not own $file"
    [ -f "$root$file" ] || die "$file is not installed"
  done
  echo "ok   installed in a clean root with $(grep -c . "$root/tmp/files") paths; it brought in libx11-6, libxext6, libxrandr2, libxinerama1 and libwayland-client0 and both run"
  apt_get remove --purge zintra
  apt_get autoremove --purge
  installed zintra && die "zintra is still installed after apt-get remove --purge"
  snapshot >"$root/tmp/after"
  diff "$root/tmp/before" "$root/tmp/after" >"$root/tmp/left" ||
    die "removing the package left the root changed: $(head -c 1500 "$root/tmp/left")"
  finish "apt-get remove --purge and autoremove left the clean root as it was ($(wc -l <"$root/tmp/before") paths compared)"
fi

deb_dir=$1 cache=$2
debs=("$deb_dir"/zintra_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || die "not one package in $deb_dir: ${debs[*]}"
run_clean_root "$cache" "$here/deb-clean-root.sh" "${debs[0]}"
finish
