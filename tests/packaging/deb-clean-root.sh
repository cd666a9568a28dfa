#!/usr/bin/env bash
# The Debian package in a clean Debian root (tests/packaging/clean-root.sh):
# 1. `apt-get install ./zintra_VERSION_ARCH.deb` brings in what the hack needs and it
#    runs from its installed path; purging it and what it brought leaves the root as it
#    was, file for file.
# 2. With XScreenSaver installed, a ~/.xscreensaver naming the hack by name alone, and
#    `xscreensaver-command -select 1`, the daemon finds zintra in its hack folder and
#    the screen (an Xvfb of this machine's) shows zintra-render's first frame; purging
#    the package then leaves the root as it was before it came.
# usage: deb-clean-root.sh DEB_DIR ZINTRA_RENDER WINDOW_CHECK CACHE_DIR
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/clean-root.sh"

if [ "${1:-}" = inside ]; then
  root=$2 deb=$3 display=$4 check=$5 expected=$6
  daemon=""
  finish() {
    if [ -n "$daemon" ]; then
      as_user xscreensaver-command -exit >/dev/null 2>&1
      kill "$daemon" 2>/dev/null
      wait "$daemon" 2>/dev/null
    fi
  }
  trap finish EXIT
  # XScreenSaver refuses to run hacks as root: the daemon runs as nobody.
  as_user() { chroot --userspec=65534:65534 "$root" env -i PATH=/usr/bin:/bin HOME=/tmp/home DISPLAY="$display" "$@"; }
  cp "$deb" "$root/tmp/"
  deb=/tmp/${deb##*/}

  apt_get update
  for library in libx11-6 libxext6; do
    ! installed $library || fail "the clean root already has $library"
  done
  snapshot >"$root/tmp/before"
  apt_get install "$deb"
  installed zintra || fail "zintra is not installed after apt-get install $deb"
  for library in libx11-6 libxext6; do
    installed $library || fail "installing the package did not bring in $library"
  done
  in_root /usr/libexec/xscreensaver/zintra --help >"$root/tmp/help" 2>&1 ||
    fail "the installed hack does not run: $(head -c 600 "$root/tmp/help")"
  grep -q -- '--root' "$root/tmp/help" || fail "the installed hack's --help does not name --root"
  in_root dpkg -L zintra >"$root/tmp/files"
  for file in /usr/libexec/xscreensaver/zintra /usr/share/xscreensaver/config/zintra.xml \
      /usr/share/man/man6/zintra.6.gz /usr/share/doc/zintra/copyright /usr/share/doc/zintra/changelog.gz; do
    grep -qx "$file" "$root/tmp/files" || fail "the package does not own $file"
    [ -f "$root$file" ] || fail "$file is not installed"
  done
  echo "ok   installed in a clean root with $(grep -c . "$root/tmp/files") paths; it brought in libx11-6 and libxext6 and runs"
  apt_get remove --purge zintra
  apt_get autoremove --purge
  installed zintra && fail "zintra is still installed after apt-get remove --purge"
  snapshot >"$root/tmp/after"
  diff "$root/tmp/before" "$root/tmp/after" >"$root/tmp/left" ||
    fail "removing the package left the root changed: $(head -c 1500 "$root/tmp/left")"
  echo "ok   apt-get remove --purge and autoremove left the clean root as it was ($(wc -l <"$root/tmp/before") paths compared)"

  apt_get install xscreensaver
  snapshot >"$root/tmp/before"
  apt_get install "$deb"
  mkdir -m 755 "$root/tmp/home"
  cat >"$root/tmp/home/.xscreensaver" <<'SETTINGS'
mode: random
timeout: 1:00:00
lock: False
fade: False
unfade: False
splash: False
dpmsEnabled: False
programs: "Zintra" zintra --root --count 1 --seed 3 \n
SETTINGS
  chown -R 65534:65534 "$root/tmp/home"
  as_user xscreensaver -no-splash -verbose >"$root/tmp/daemon.log" 2>&1 &
  daemon=$!
  selected=""
  for waited in $(seq 50); do
    as_user xscreensaver-command -select 1 >"$root/tmp/command.log" 2>&1 && { selected=1; break; }
    sleep 0.2
  done
  [ -n "$selected" ] || fail "the daemon did not take -select 1: $(cat "$root/tmp/command.log"); its log: $(tail -c 1500 "$root/tmp/daemon.log")"
  shown=""
  for waited in $(seq 50); do
    if DISPLAY=$display "$check" --screen-shows "$expected" >"$root/tmp/share" 2>&1; then
      shown=1
      break
    fi
    sleep 0.2
  done
  [ -n "$shown" ] || fail "the screen does not show the frame ($(cat "$root/tmp/share")); daemon log: $(tail -c 1500 "$root/tmp/daemon.log")"
  running=""
  for exe in /proc/[0-9]*/exe; do
    [ "$(readlink "$exe" 2>/dev/null)" = "$root/usr/libexec/xscreensaver/zintra" ] && running=1
  done
  [ -n "$running" ] || fail "no process runs the installed /usr/libexec/xscreensaver/zintra"
  echo "ok   xscreensaver -select 1 runs the installed zintra by name: $(cat "$root/tmp/share")"
  finish
  daemon=""
  # The daemon takes its hack with it; nothing may still run from the root when it is
  # unmounted.
  for waited in $(seq 50); do
    left=""
    for exe in /proc/[0-9]*/root; do
      [ "$(readlink "$exe" 2>/dev/null)" = "$root" ] && left="$left ${exe//[^0-9]/}"
    done
    [ -z "$left" ] && break
    sleep 0.1
  done
  if [ -n "$left" ]; then
    # shellcheck disable=SC2086
    kill $left 2>/dev/null
    fail "processes still ran in the root after the daemon ended:$left"
  fi
  apt_get remove --purge zintra
  snapshot >"$root/tmp/after"
  diff "$root/tmp/before" "$root/tmp/after" >"$root/tmp/left" ||
    fail "removing the package beside XScreenSaver left the root changed: $(head -c 1500 "$root/tmp/left")"
  echo "ok   apt-get remove --purge beside XScreenSaver left the root as it was"
  exit 0
fi

deb_dir=$1 render=$2 check=$3 cache=$4
. "$here/../x11/xvfb.sh"
work=$(mktemp -d)
trap 'stop_xvfbs; rm -rf "$work"' EXIT
fail() { echo "FAIL $*" >&2; exit 1; }
debs=("$deb_dir"/zintra_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "not one package in $deb_dir: ${debs[*]}"
start_xvfb -screen 0 1024x768x24 -ac
"$render" --size 1024x768 --seed 3 --count 1 --ticks 1 --out "$work/expected.png" || fail "zintra-render failed"
run_clean_root "$cache" "$here/deb-clean-root.sh" "${debs[0]}" "$DISPLAY" "$check" "$work/expected.png"
