#!/usr/bin/env bash
# The README's swayidle recipe on headless sway, with timeouts of seconds: the saver at
# 1 s, the lock at 2 s, the screen off at 3 s (in "lock"; the lock shows and the saver has
# ended, status 0), and the saver at 1 s, the screen off at 2 s (in "input"; a key then
# ends the saver, status 0, and the screen comes back). Each later timeout fires on time
# while the saver runs: swayidle -w waits for each command, and the saver's is started
# with "&". Each command notes when it ran. Both compositors at once, a keyboard on each
# seat throughout.
set -u
source "$(dirname "$0")/../shell/test-lib.sh"
source "$(dirname "$0")/compositor-lib.sh"
wayland=$1 keyboard=$2 compare=$3
make_work_dir

for name in lock input; do
  start_sway "$work/$name" 1 "output HEADLESS-1 mode 640x480 position 0 0"
done
for name in lock input; do
  wait_compositor "$work/$name"
  client_env "$work/$name"
  "${client_env[@]}" "$keyboard" wait 30000 &
  add_cleanup "kill $! 2>/dev/null"
done
convert -size 640x480 "xc:#00ff00" "$work/locked.png"
sleep 0.2

# The recipe's saver command, noting when it started and how it ended.
saver() { echo "(date +%s.%N >'$1/saver.at'; '$wayland' --seed 3 --count 4 >'$1/saver.log' 2>&1; echo \$? >'$1/status') &"; }
noted() { echo "date +%s.%N >'$1/$2.at'; $3"; }
screen_off="swaymsg 'output * dpms off'"

d=$work/lock
on "$d" swayidle -w timeout 1 "$(saver "$d")" timeout 2 "$(noted "$d" lock "swaylock -f -c 00ff00")" \
  timeout 3 "$(noted "$d" off "$screen_off")" resume "swaymsg 'output * dpms on'" \
  before-sleep 'swaylock -f' >"$d/swayidle.log" 2>&1 &
add_cleanup "kill $! 2>/dev/null"
d=$work/input
on "$d" swayidle -w timeout 1 "$(saver "$d")" timeout 2 "$(noted "$d" off "$screen_off")" \
  resume "$(noted "$d" resume "swaymsg 'output * dpms on'")" before-sleep 'swaylock -f' >"$d/swayidle.log" 2>&1 &
add_cleanup "kill $! 2>/dev/null"

# Seconds from the saver's start to the event, or "never" when it did not come in 5 s.
after_saver() {
  local dir=$1 event=$2
  wait_for_line "$dir/$event.at" . || { echo never; return; }
  awk 'NR == FNR { start = $1; next } { printf "%.2f\n", $1 - start }' "$dir/saver.at" "$dir/$event.at"
}
# Whether a number lies in [low, high].
within() { awk -v x="$1" -v lo="$2" -v hi="$3" 'BEGIN { exit !(x != "never" && x >= lo && x <= hi) }'; }

wait_for_line "$work/lock/saver.at" . || die "swayidle did not start the saver: $(cat "$work/lock/swayidle.log")"
wait_for_line "$work/input/saver.at" . || die "swayidle did not start the saver: $(cat "$work/input/swayidle.log")"

# input: the screen goes off a second after the saver, which runs on; a key ends it.
off=$(after_saver "$work/input" off)
sleep 0.3
[ -s "$work/input/status" ] && fail "input: the screen going off ended the saver: $(cat "$work/input/status")"
on "$work/input" "$keyboard" wait 200 key 57 || fail "the virtual keyboard did not type"
wait_for_line "$work/input/status" . || fail "input: a key did not end the saver"
check "input: a key ends the saver with status 0" grep -qx 0 "$work/input/status"
wait_for_line "$work/input/resume.at" . || fail "input: swayidle's resume did not run"
within "$off" 0.8 1.5 || fail "input: the screen-off timeout came $off s after the saver, not 1"

# lock: the lock a second after the saver ends it and shows; the screen off a second later.
lock=$(after_saver "$work/lock" lock)
within "$lock" 0.8 1.5 || fail "lock: the lock's timeout came $lock s after the saver, not 1"
wait_for_line "$work/lock/status" . || fail "lock: the saver did not end under the lock"
check "lock: the saver ends with status 0" grep -qx 0 "$work/lock/status"
on "$work/lock" grim "$work/lock/shot.png" || fail "grim"
"$compare" "$work/lock/shot.png" "$work/locked.png" >"$work/lock/shot.txt" ||
  fail "lock: the lock does not show: $(cat "$work/lock/shot.txt")"
off=$(after_saver "$work/lock" off)
within "$off" 1.8 2.5 || fail "lock: the screen-off timeout came $off s after the saver, not 2"
note "later timeouts after the saver's start: screen off $off s, lock $lock s"
finish
