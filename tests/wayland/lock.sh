#!/usr/bin/env bash
# zintra-wayland and swaylock on headless sway 1.7, each case with a keyboard on the seat
# and in a compositor of its own, all at once:
#   over:    swaylock started over the saver shows (every pixel its colour) and the saver
#            has ended, status 0, before any key;
#   under:   a saver started under swaylock is never seen and ends by itself; after the
#            unlock (SIGUSR1) the screen is the desktop again, with no key pressed;
#   added:   an output added while it runs takes the keyboard to the saver's new surface,
#            which does not end it.
set -u
source "$(dirname "$0")/../shell/test-lib.sh"
source "$(dirname "$0")/compositor-lib.sh"
wayland=$1 keyboard=$2 compare=$3
make_work_dir
lock_colour=00ff00

for name in over under; do start_sway "$work/$name" 1 "output HEADLESS-1 mode 640x480 position 0 0"; done
start_sway "$work/added" 1 "output HEADLESS-1 mode 640x480 position 0 0" "output HEADLESS-2 mode 640x480 position 640 0"
for name in over under added; do
  wait_compositor "$work/$name"
  # A keyboard that stays: the seat has one throughout, as a real one does.
  client_env "$work/$name"
  "${client_env[@]}" "$keyboard" wait 30000 &
  add_cleanup "kill $! 2>/dev/null"
done
convert -size 640x480 "xc:#$lock_colour" "$work/locked.png"

run_lock() {
  local dir=$1
  client_env "$dir"
  "${client_env[@]}" swaylock -c "$lock_colour" >"$dir/swaylock.log" 2>&1 &
  echo $! >"$dir/swaylock.pid"
  add_cleanup "kill -USR1 $! 2>/dev/null"
}

# Screenshots until one equals the picture; 3 s at most.
expect_screen() {
  local what=$1 dir=$2 picture=$3 k
  for ((k = 0; k < 30; k++)); do
    on "$dir" grim "$dir/shot.png" 2>/dev/null && "$compare" "$dir/shot.png" "$picture" >"$dir/shot.txt" && return 0
    sleep 0.1
  done
  fail "$what: $(cat "$dir/shot.txt")"
}

on "$work/under" grim "$work/under/desktop.png" || fail "grim"
run_lock "$work/under"
for name in over added; do run_saver "$work/$name" --seed 5 --count 4; done
sleep 0.6
run_saver "$work/under" --seed 5 --count 4
sleep 0.2
on "$work/under" grim "$work/under/while.png" || fail "grim"
check "under: the lock is all there is to see" "$compare" "$work/under/while.png" "$work/locked.png"
run_lock "$work/over"
on "$work/added" swaymsg -q create_output || fail "swaymsg create_output"

[ "$(status_of "$work/over" 3)" = 0 ] || fail "over: the saver did not end by itself: $(cat "$work/over/saver.log")"
expect_screen "over: swaylock shows" "$work/over" "$work/locked.png"
[ "$(status_of "$work/under" 3)" = 0 ] || fail "under: the saver did not end by itself: $(cat "$work/under/saver.log")"
kill -USR1 "$(cat "$work/under/swaylock.pid")"
expect_screen "under: the desktop after the unlock" "$work/under" "$work/under/desktop.png"
sleep 0.5
[ -s "$work/added/status" ] && fail "added: an output added ended it: $(cat "$work/added/status")"
finish
