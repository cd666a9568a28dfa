#!/usr/bin/env bash
# Takes a picture of Zintra's page in xscreensaver-settings, preview running, as a user
# of the Debian package meets it: XScreenSaver and the package in a clean Debian root
# (tests/packaging/clean-root.sh), the README's programs entry picked, the settings
# program and its daemon as nobody on an Xvfb of this machine.
# usage: screenshot-settings-page.sh DEB_DIR OUT.png [CACHE_DIR]
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../tests/shell/test-lib.sh"
source "$here/../tests/packaging/clean-root.sh"
source "$here/../tests/x11/xscreensaver-settings.sh"

if [ "${1:-}" = inside ]; then
  root=$2 deb=$3 display=$4 out=$5
  as_user() { chroot --userspec=65534:65534 "$root" env -i PATH=/usr/bin:/bin HOME=/tmp/home DISPLAY="$display" "$@"; }
  cp "$deb" "$root/tmp/"
  apt_get install xscreensaver "/tmp/${deb##*/}"
  mkdir -m 755 "$root/tmp/home"
  write_xscreensaver_settings "$root/tmp/home/.xscreensaver" 1 '\
  - "Maze" maze --root \n\
  "Zintra" zintra --root --count 20 --all-kinds --trail \n'
  chown -R 65534:65534 "$root/tmp/home"
  as_user xscreensaver -no-splash >"$root/tmp/daemon.log" 2>&1 &
  daemon=$!
  as_user timeout 60 xscreensaver-settings >"$root/tmp/settings.log" 2>&1 &
  settings=$!
  page=$(DISPLAY=$display timeout 20 xdotool search --sync --name '^XScreenSaver: Zintra Settings$' 2>/dev/null | head -n1)
  if [ -n "$page" ]; then
    sleep 3  # the preview starts
    # The page shows once its button is pressed: the main window takes its natural
    # 1800x746 at (0, 0), "Settings..." at (1328, 629).
    DISPLAY=$display xdotool mousemove 1328 629 click 1
    sleep 2
    # No window manager places it: beside the main window, both previews in sight.
    DISPLAY=$display xdotool windowmove "$page" 1805 0
    sleep 3  # both previews draw
    DISPLAY=$display import -window root "$out" || fail "import could not take the picture"
  else
    fail "xscreensaver-settings shows no Zintra settings page: $(tail -c 1000 "$root/tmp/settings.log")"
  fi
  as_user xscreensaver-command -exit >/dev/null 2>&1
  pkill_tree() {
    local pid
    for pid in $(ps -o pid= --ppid "$1"); do pkill_tree "$pid"; done
    kill "$1" 2>/dev/null
  }
  pkill_tree "$settings"
  pkill_tree "$daemon"
  wait 2>/dev/null
  # Nothing may still run from the root when it is unmounted.
  for exe in /proc/[0-9]*/root; do
    [ "$(readlink "$exe" 2>/dev/null)" = "$root" ] && kill -9 "$(basename "$(dirname "$exe")")" 2>/dev/null
  done
  sleep 1
  finish "took $out"
fi

deb_dir=${1:?usage: screenshot-settings-page.sh DEB_DIR OUT.png [CACHE_DIR]} out=${2:?usage: screenshot-settings-page.sh DEB_DIR OUT.png [CACHE_DIR]}
cache=${3:-$(mktemp -d)}
out=$(cd "$(dirname "$out")" && pwd)/$(basename "$out")
source "$here/../tests/x11/xvfb.sh"
debs=("$deb_dir"/zintra_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || die "not one package in $deb_dir: ${debs[*]}"
start_xvfb -screen 0 2300x780x24 -ac
run_clean_root "$cache" "$here/screenshot-settings-page.sh" "$(cd "$deb_dir" && pwd)/$(basename "${debs[0]}")" "$DISPLAY" "$out"
finish
