#!/usr/bin/env bash
# The GIF's frames must be exactly the stills of the same ticks: same run, same
# palette, rows taken without the pitch padding (odd canvas width on purpose).
set -u
render=$1 dump=$2
source "$(dirname "$0")/../shell/test-lib.sh"
make_work_dir
run=(--size 1023x767 --seed 31337 --count 4 --kinds 0xfff --trail 1)
"$render" "${run[@]}" --gif "$work/a.gif" --from 5 --to 9 --every 2 || die "zintra-render --gif failed"
frame=1
for tick in 5 7 9; do
  "$render" "${run[@]}" --ticks $tick --out "$work/$tick.png" || die "zintra-render --ticks $tick failed"
  cmp -s <("$dump" "$work/a.gif" --frame $frame) <("$dump" "$work/$tick.png") ||
    fail "GIF frame $frame differs from the still of tick $tick"
  frame=$((frame + 1))
done
# Three frames kept, each 2 ticks x 16 ms = 3 hundredths of a second.
delays=$("$dump" "$work/a.gif" | grep -a -c '^frame [0-9]* delay 3$')
[ "$delays" = 3 ] || fail "expected 3 frames of delay 3, found $delays"
# Different ticks must give different pictures, or the comparison above proves nothing.
cmp -s <("$dump" "$work/5.png") <("$dump" "$work/9.png") && fail "ticks 5 and 9 rendered the same picture"
finish "GIF frames match the stills"
