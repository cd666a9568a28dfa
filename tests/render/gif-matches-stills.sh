#!/usr/bin/env bash
# The GIF's frames must be exactly the stills of the same ticks: same run, same
# palette, rows taken without the pitch padding (odd canvas width on purpose).
set -u
render=$1 dump=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
run=(--size 1023x767 --seed 31337 --count 4 --kinds 0xfff --trail 1)
"$render" "${run[@]}" --gif "$work/a.gif" --from 5 --to 9 --every 2 || exit 1
failures=0
frame=1
for tick in 5 7 9; do
  "$render" "${run[@]}" --ticks $tick --out "$work/$tick.png" || exit 1
  if ! cmp -s <("$dump" "$work/a.gif" --frame $frame) <("$dump" "$work/$tick.png"); then
    echo "FAIL: GIF frame $frame differs from the still of tick $tick" >&2
    failures=$((failures + 1))
  fi
  frame=$((frame + 1))
done
# Three frames kept, each 2 ticks x 16 ms = 3 hundredths of a second.
delays=$("$dump" "$work/a.gif" | grep -a -c '^frame [0-9]* delay 3$')
if [ "$delays" != 3 ]; then
  echo "FAIL: expected 3 frames of delay 3, found $delays" >&2
  failures=$((failures + 1))
fi
# Different ticks must give different pictures, or the comparison above proves nothing.
if cmp -s <("$dump" "$work/5.png") <("$dump" "$work/9.png"); then
  echo "FAIL: ticks 5 and 9 rendered the same picture" >&2
  failures=$((failures + 1))
fi
[ $failures -eq 0 ] && echo "ok   GIF frames match the stills"
exit $((failures != 0))
