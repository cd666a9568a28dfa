#!/usr/bin/env bash
# What ends zintra-wayland on headless sway: a virtual key, a pointer move of more than 4
# pixels (a move of 3 does not), a button, a scroll, each with status 0; SIGTERM by the
# signal; and swayidle -w timeout 1 starting it, which input then ends. A modifier pressed
# alone (by the evdev codes a real keyboard sends) does not end it, a letter after them
# does. Across two outputs the travel is measured in the layout: 3 pixels over the edge do
# not end it, 2 more do, with a new pointer device between them. The travel is in device
# pixels: on an output at scale 2 a move of 2 (4 device pixels) does not end it, 1 more
# does; at scale 1.5 (drawn in device pixels through the viewport, though sway reports
# scale 2) a move of 2.5 (3.75 device pixels, 5 at scale 2) does not, 1 more (5.25) does.
# Each case runs in a compositor of its own, all at once.
set -u
source "$(dirname "$0")/../shell/test-lib.sh"
source "$(dirname "$0")/compositor-lib.sh"
wayland=$1 pointer=$2 keyboard=$3
make_work_dir

cases=(key modifiers move button scroll small-move sigterm swayidle)
for name in "${cases[@]}"; do
  start_sway "$work/$name" 1 "output HEADLESS-1 mode 640x480 position 0 0"
done
start_sway "$work/cross" 2 "output HEADLESS-1 mode 640x480 position 0 0" "output HEADLESS-2 mode 640x480 position 640 0"
start_sway "$work/scaled" 1 "output HEADLESS-1 mode 1280x960 position 0 0 scale 2"
start_sway "$work/fractional" 1 "output HEADLESS-1 mode 1200x900 position 0 0 scale 1.5"
for name in "${cases[@]}" cross scaled fractional; do wait_compositor "$work/$name"; done
# The pointer starts 2 pixels left of the second output, before the saver is there.
on "$work/cross" "$pointer" to 638 240 1280 480 || fail "the virtual pointer did not move"

for name in key modifiers move button scroll small-move sigterm cross scaled fractional; do run_saver "$work/$name" --seed 9 --count 3; done
# swayidle runs it as its timeout command once the seat has been idle for a second.
idle=$work/swayidle
on "$idle" swayidle -w timeout 1 "sh -c 'echo \$\$ >\"$idle/saver.pid\"; exec \"$wayland\" --seed 9 >\"$idle/saver.log\" 2>&1'; echo \$? >'$idle/status'" \
  >"$idle/swayidle.log" 2>&1 &
add_cleanup "kill $! 2>/dev/null"
add_cleanup "kill \$(cat '$idle/saver.pid') 2>/dev/null"
sleep 0.8  # every saver has its surfaces and keyboard

# wtype's pause lets the saver get the new keyboard before the key comes.
on "$work/key" wtype -s 300 -k Return &
# Left and right Shift, Control, Alt, AltGr, Super, then Caps Lock and Num Lock.
modifier_codes=(42 54 29 97 56 100 125 126 58 69)
on "$work/modifiers" "$keyboard" wait 300 $(printf 'key %s ' "${modifier_codes[@]}") wait 200 ||
  fail "the virtual keyboard did not type"
[ -s "$work/modifiers/status" ] && fail "a modifier alone ended it: $(cat "$work/modifiers/status")"
on "$work/modifiers" "$keyboard" wait 300 key 30 &  # A
# The first motion shows the pointer where it stands; the next is the move measured.
on "$work/move" "$pointer" move 0 0 wait 300 move 3 1 wait 100 move 1 0 &
on "$work/button" "$pointer" move 0 0 wait 300 button &
on "$work/scroll" "$pointer" move 0 0 wait 300 scroll &
on "$work/small-move" "$pointer" move 0 0 wait 300 move 3 0 wait 100 move -2 -1 &
kill -TERM "$(cat "$work/sigterm/saver.pid")"
on "$work/cross" "$pointer" move 0 0 wait 300 move 3 0 wait 200 || fail "the virtual pointer did not move"
[ -s "$work/cross/status" ] && fail "3 pixels across the outputs' edge ended it: $(cat "$work/cross/status")"
on "$work/cross" "$pointer" move 0 0 wait 300 move 2 0 &
on "$work/scaled" "$pointer" move 0 0 wait 300 move 2 0 wait 200 || fail "the virtual pointer did not move"
[ -s "$work/scaled/status" ] && fail "4 device pixels at scale 2 ended it: $(cat "$work/scaled/status")"
on "$work/scaled" "$pointer" move 0 0 wait 300 move 1 0 &
on "$work/fractional" "$pointer" move 0 0 wait 300 move 2.5 0 wait 200 || fail "the virtual pointer did not move"
[ -s "$work/fractional/status" ] && fail "3.75 device pixels at scale 1.5 ended it: $(cat "$work/fractional/status")"
on "$work/fractional" "$pointer" move 0 0 wait 300 move 1 0 &
wait_for_line "$idle/saver.pid" . || fail "swayidle did not start zintra-wayland: $(cat "$idle/swayidle.log")"
sleep 0.5
[ "$(status_of "$idle")" = running ] && on "$idle" wtype -s 300 -k space

for name in key modifiers move button scroll swayidle cross scaled fractional; do
  status=$(status_of "$work/$name")
  [ "$status" = 0 ] || fail "$name: ended with '$status', expected 0: $(cat "$work/$name/saver.log")"
done
[ "$(status_of "$work/sigterm")" = 143 ] || fail "SIGTERM: ended with '$(cat "$work/sigterm/status")', expected 143 (by the signal)"
[ -s "$work/small-move/status" ] && fail "a 3-pixel move ended it: $(cat "$work/small-move/status")"
finish
