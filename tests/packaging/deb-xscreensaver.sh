#!/usr/bin/env bash
# The Debian package beside XScreenSaver in a clean Debian root
# (tests/packaging/clean-root.sh), with a ~/.xscreensaver that names the hack by name
# alone as its second entry, picked in the mode "one" (Only One Screen Saver):
# xscreensaver-settings opens Zintra's settings page, made from the installed zintra.xml;
# `xscreensaver-command -select 2` makes the daemon find zintra in its hack folder, and
# the screen (an Xvfb of this machine's) shows zintra-render's first frame; purging the
# package then leaves the root as it was before it came.
# usage: deb-xscreensaver.sh DEB_DIR ZINTRA_RENDER WINDOW_CHECK CACHE_DIR
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../shell/test-lib.sh"
source "$here/clean-root.sh"
source "$here/../x11/xscreensaver-settings.sh"

if [ "${1:-}" = inside ]; then
  root=$2 deb=$3 display=$4 check=$5 expected=$6
  daemon=""
  stop_daemon() {
    [ -n "$daemon" ] || return 0
    as_user xscreensaver-command -exit >/dev/null 2>&1
    kill "$daemon" 2>/dev/null
    wait "$daemon" 2>/dev/null
    daemon=""
  }
  add_cleanup stop_daemon
  # The processes started by process $1, all of its descendants.
  descendants() {
    local stat pid rest ppid
    for stat in /proc/[0-9]*/stat; do
      read -r pid rest <"$stat" 2>/dev/null || continue
      rest=${rest##*) }
      read -r _ ppid _ <<<"$rest"
      [ "$ppid" = "$1" ] && { echo "$pid"; descendants "$pid"; }
    done
  }
  stop_tree() {
    local tree waited
    tree="$1 $(descendants "$1")"
    # shellcheck disable=SC2086
    kill $tree 2>/dev/null
    for waited in $(seq 30); do
      # shellcheck disable=SC2086
      kill -0 $tree 2>/dev/null || break
      sleep 0.1
    done
    # shellcheck disable=SC2086
    kill -9 $tree 2>/dev/null
    wait "$1" 2>/dev/null
  }
  # XScreenSaver refuses to run hacks as root: the daemon runs as nobody.
  as_user() { chroot --userspec=65534:65534 "$root" env -i PATH=/usr/bin:/bin HOME=/tmp/home DISPLAY="$display" "$@"; }
  cp "$deb" "$root/tmp/"
  deb=/tmp/${deb##*/}

  apt_get install xscreensaver
  snapshot >"$root/tmp/before"
  apt_get install "$deb"
  mkdir -m 755 "$root/tmp/home"
  # As the README has it: Zintra added as the last entry, the mode "Only One Screen
  # Saver" with Zintra picked (the second entry, 1 counting from 0).
  write_xscreensaver_settings "$root/tmp/home/.xscreensaver" 1 '\
  - "Maze" maze --root \n\
  "Zintra" zintra --root --count 1 --seed 3 \n'
  chown -R 65534:65534 "$root/tmp/home"
  as_user xscreensaver -no-splash -verbose >"$root/tmp/daemon.log" 2>&1 &
  daemon=$!
  # xscreensaver-settings opens the settings page of the entry picked, made from its
  # description in the config folder, under the description's own label.
  as_user timeout 60 xscreensaver-settings --debug >"$root/tmp/settings.log" 2>&1 &
  settings=$!
  page=$(DISPLAY=$display timeout 20 xdotool search --sync --name '^XScreenSaver: Zintra Settings$' 2>/dev/null | head -n1)
  # It leaves its preview running when it ends: end that too, by its process id.
  stop_tree "$settings"
  [ -n "$page" ] || die "xscreensaver-settings shows no Zintra settings page: $(tail -c 1000 "$root/tmp/settings.log")"
  grep -q 'reading /usr/share/xscreensaver/config/zintra.xml' "$root/tmp/settings.log" &&
    ! grep -q 'error reading' "$root/tmp/settings.log" ||
    die "xscreensaver-settings did not read zintra.xml: $(grep -i -E 'xml|error' "$root/tmp/settings.log" | tail -c 1000)"
  echo "ok   xscreensaver-settings lists Zintra and opens its settings page from the installed zintra.xml"
  selected=""
  for waited in $(seq 50); do
    as_user xscreensaver-command -select 2 >"$root/tmp/command.log" 2>&1 && { selected=1; break; }
    sleep 0.2
  done
  [ -n "$selected" ] || die "the daemon did not take -select 2: $(cat "$root/tmp/command.log"); its log: $(tail -c 1500 "$root/tmp/daemon.log")"
  shown=""
  for waited in $(seq 50); do
    if DISPLAY=$display "$check" --screen-shows "$expected" >"$root/tmp/share" 2>&1; then
      shown=1
      break
    fi
    sleep 0.2
  done
  [ -n "$shown" ] || die "the screen does not show the frame ($(cat "$root/tmp/share")); daemon log: $(tail -c 1500 "$root/tmp/daemon.log")"
  running=""
  for exe in /proc/[0-9]*/exe; do
    [ "$(readlink "$exe" 2>/dev/null)" = "$root/usr/libexec/xscreensaver/zintra" ] && running=1
  done
  [ -n "$running" ] || die "no process runs the installed /usr/libexec/xscreensaver/zintra"
  echo "ok   xscreensaver-command -select 2 runs the installed zintra by name: $(cat "$root/tmp/share")"
  stop_daemon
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
    die "processes still ran in the root after the daemon ended:$left"
  fi
  apt_get remove --purge zintra
  snapshot >"$root/tmp/after"
  diff "$root/tmp/before" "$root/tmp/after" >"$root/tmp/left" ||
    die "removing the package beside XScreenSaver left the root changed: $(head -c 1500 "$root/tmp/left")"
  finish "apt-get remove --purge beside XScreenSaver left the root as it was"
fi

deb_dir=$1 render=$2 check=$3 cache=$4
source "$here/../x11/xvfb.sh"
make_work_dir
debs=("$deb_dir"/zintra_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || die "not one package in $deb_dir: ${debs[*]}"
start_xvfb -screen 0 1024x768x24 -ac
"$render" --size 1024x768 --seed 3 --count 1 --ticks 1 --out "$work/expected.png" || die "zintra-render failed"
run_clean_root "$cache" "$here/deb-xscreensaver.sh" "${debs[0]}" "$DISPLAY" "$check" "$work/expected.png"
finish
