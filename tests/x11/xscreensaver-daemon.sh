#!/usr/bin/env bash
# zintra under the real XScreenSaver daemon on its own Xvfb: a ~/.xscreensaver naming
# the hack, `xscreensaver-command -activate`, and the screen shows the logo; then
# `-cycle`, and the daemon logs that SIGTERM ended it. The daemon refuses to run
# hacks as root, so as root the run belongs to an ordinary test user.
# ZINTRA_SCREENSHOT=FILE keeps the screenshot.
set -u
zintra=$1 render=$2 check=$3
source "$(dirname "$0")/../shell/test-lib.sh"
source "$(dirname "$0")/xvfb.sh"
source "$(dirname "$0")/xscreensaver-settings.sh"
make_work_dir
chmod 755 "$work"
daemon=""
as_user=()
stop_at_exit daemon
# Asked to leave before it is ended, so that it takes its hack with it.
add_cleanup '[ -n "$daemon" ] && "${as_user[@]}" xscreensaver-command -exit > /dev/null 2>&1'
command -v xscreensaver > /dev/null || die "xscreensaver is not installed"

home=$work/home
mkdir -m 755 "$home"
# A copy the test user can read and run, whatever the permissions of the build folder.
cp "$zintra" "$work/zintra"
chmod 755 "$work/zintra"
if [ "$(id -u)" -eq 0 ]; then
  user=zintra-hack-test
  id "$user" > /dev/null 2>&1 || useradd --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user" ||
    id "$user" > /dev/null 2>&1 || die "cannot create the test user $user"
  chown "$user" "$home"
  as_user=(runuser -u "$user" --)
fi

start_xvfb -screen 0 1024x768x24 -ac
as_user+=(env HOME="$home" DISPLAY="$DISPLAY")
write_xscreensaver_settings "$home/.xscreensaver" 0 "\"Zintra\" $work/zintra --root --count 1 --seed 3 \\n"
chmod 644 "$home/.xscreensaver"

"${as_user[@]}" xscreensaver -no-splash -verbose > "$work/daemon.log" 2>&1 &
daemon=$!
activated=""
for waited in $(seq 50); do
  "${as_user[@]}" xscreensaver-command -activate > "$work/command.log" 2>&1 && { activated=1; break; }
  sleep 0.2
done
if [ -z "$activated" ]; then
  ended=running
  kill -0 "$daemon" 2>/dev/null || { wait "$daemon"; ended="ended with status $?"; }
  daemon=""
  die "the daemon ($ended) did not take -activate: $(cat "$work/command.log"); its log: $(tail -c 1500 "$work/daemon.log")"
fi

"$render" --size 1024x768 --seed 3 --count 1 --ticks 1 --out "$work/expected.png" || die "zintra-render failed"
shown=""
for waited in $(seq 50); do
  if "$check" --screen-shows "$work/expected.png" > "$work/share" 2>&1; then
    shown=1
    break
  fi
  sleep 0.2
done
[ -n "$shown" ] || die "the logo is not on the screen ($(cat "$work/share")); daemon log: $(tail -c 800 "$work/daemon.log")"
grep -qF "$work/zintra --root" "$work/daemon.log" || die "the daemon log does not show that it started zintra"
if [ -n "${ZINTRA_SCREENSHOT:-}" ]; then
  import -window root "$ZINTRA_SCREENSHOT" || die "no screenshot"
fi
# Cycling stops the hack with SIGTERM and logs how it ended: by that signal, as a hack
# should, not "exited abnormally with status 0".
"${as_user[@]}" xscreensaver-command -cycle > "$work/command.log" 2>&1 || die "-cycle: $(cat "$work/command.log")"
ended=""
for waited in $(seq 50); do
  ended=$(grep -E "child pid [0-9]+ \($work/zintra\) exited" "$work/daemon.log" | head -n1)
  [ -n "$ended" ] && break
  sleep 0.1
done
case $ended in
  *"exited normally with SIGTERM"*) ;;
  *) die "the daemon logged zintra's end as '${ended:-nothing}'" ;;
esac
finish "under the XScreenSaver daemon the screen shows the logo: $(cat "$work/share");" \
  "cycling ends it by SIGTERM"
