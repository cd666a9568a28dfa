#!/usr/bin/env bash
# The virtual screen: a --monitors or --scale render must be, pixel for pixel, each
# monitor rendered alone with --size at its canvas size and its own seed, enlarged by
# the scale, cut to the monitor and put at its place in the bounding box, with black
# (index 255) wherever no monitor is. The seeds follow the rule the front ends share:
# monitor i runs seed + i x 0x9E3779B9, modulo 2^32, so the primary keeps the seed.
# Also: GIF frames of such a screen are its stills.
# Usage: monitors.sh ZINTRA_RENDER ZINTRA_IMAGE_DUMP PYTHON3
set -u
render=$1 dump=$2 python=$3
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL $*" >&2
  failures=$((failures + 1))
}
monitor_seed() { echo $((($1 + $2 * 0x9E3779B9) & 0xFFFFFFFF)); }

# Sixteen 640x480 monitors in a 4 by 4 grid with gaps; the primary, listed first, is
# second in its row and third from the top, so others lie left of and above it.
grid="" grid_places=""
for i in $(seq 0 15); do
  cell=$(((i + 9) % 16))
  x=$(((cell % 4 - 1) * 700)) y=$(((cell / 4 - 2) * 500))
  grid+="${grid:+,}640x480$(printf '%+d%+d' $x $y)"
  grid_places+=" $((x + 700)),$((y + 1000)),640,480,640x480"
done

crowd="--count 20 --kinds 0x1fff --trail 1 --ticks 150"
# name | layout options | seed | screen | scale | monitors as X,Y,W,H,CANVAS (in listed order) | options
cases=(
  "one-monitor|--monitors 1024x768+0+0|2024|1024x768|1|0,0,1024,768,1024x768|$crowd"
  "one-monitor-negative|--monitors 1023x767-1023-767|7|1023x767|1|0,0,1023,767,1023x767|$crowd --logo 0"
  "side-by-side|--monitors 1024x768+0+0,1280x1024+1024+0|5|2304x1024|1|0,0,1024,768,1024x768 1024,0,1280,1024,1280x1024|$crowd"
  "same-size-pair-seed-wraps|--monitors 800x600+0+0,800x600+800+0|4294967295|1600x600|1|0,0,800,600,800x600 800,0,800,600,800x600|$crowd"
  "left-and-above|--monitors 1024x768+0+0,800x600-800+100,1280x720-200-720|3|1880x1488|1|800,720,1024,768,1024x768 0,820,800,600,800x600 600,0,1280,720,1280x720|$crowd"
  "sixteen|--monitors $grid|1|2740x1980|1|$grid_places|--count 3 --kinds 0xfff --ticks 40"
  "scale-2-size|--scale 2 --size 2560x1600|9|2560x1600|2|0,0,2560,1600,1280x800|$crowd"
  "scale-3-cut|--scale 3 --size 2000x1500|12|2000x1500|3|0,0,2000,1500,667x500|$crowd"
  "scale-2-monitors|--monitors 1920x1080+0+0,1280x1024-1280+56 --scale 2|11|3200x1080|2|1280,0,1920,1080,960x540 0,56,1280,1024,640x512|$crowd"
  "scale-4-cut|--monitors 2561x1921+0+0,2560x1920+0+1921 --scale 4|13|2561x3841|4|0,0,2561,1921,641x481 0,1921,2560,1920,640x480|$crowd"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name layout seed screen scale places options <<<"$entry"
  # shellcheck disable=SC2086  # options and layouts are whitespace-separated words
  if ! "$render" $layout --seed "$seed" $options --out "$work/screen.png" 2>"$work/stderr"; then
    fail "$name: zintra-render failed: $(head -c 300 "$work/stderr")"
    continue
  fi
  "$dump" "$work/screen.png" >"$work/screen.dump" || { fail "$name: screen unreadable"; continue; }
  specs=() index=0
  for place in $places; do
    canvas=${place##*,}
    monitor_dump="$work/monitor$index.dump"
    # shellcheck disable=SC2086
    if ! "$render" --size "$canvas" --seed "$(monitor_seed "$seed" $index)" $options --out "$work/monitor.png" ||
      ! "$dump" "$work/monitor.png" >"$monitor_dump"; then
      fail "$name: monitor $((index + 1)) alone failed"
      continue 2
    fi
    specs+=("${place%,*},$monitor_dump")
    index=$((index + 1))
  done
  if message=$("$python" "$here/screen-check.py" "$work/screen.dump" "${screen%x*}" "${screen#*x}" "$scale" \
    "${specs[@]}"); then
    echo "ok   $name"
  else
    fail "$name: $message"
  fi
  # Same-size monitors side by side must not show the same picture, or the pair
  # above would pass with every monitor on the primary's seed.
  if [ "$name" = same-size-pair-seed-wraps ] && cmp -s "$work/monitor0.dump" "$work/monitor1.dump"; then
    fail "$name: both monitors show the same picture"
  fi
done

# GIF frames of an enlarged screen with gaps are the stills of the same ticks.
before=$failures
run=(--monitors 1280x1024+0+0,1920x1080-1920-100 --scale 2 --seed 21 --count 8 --kinds 0xfff --trail 1)
if "$render" "${run[@]}" --gif "$work/screen.gif" --from 2 --to 6 --every 2 2>"$work/stderr"; then
  frame=1
  for tick in 2 4 6; do
    "$render" "${run[@]}" --ticks $tick --out "$work/$tick.png" || fail "gif: still of tick $tick"
    if ! cmp -s <("$dump" "$work/screen.gif" --frame $frame) <("$dump" "$work/$tick.png"); then
      fail "gif: frame $frame differs from the still of tick $tick"
    fi
    frame=$((frame + 1))
  done
  cmp -s <("$dump" "$work/2.png") <("$dump" "$work/6.png") && fail "gif: ticks 2 and 6 gave the same picture"
  [ $failures -eq "$before" ] && echo "ok   gif frames of a screen match its stills"
elif ! grep -q "no GIF support" "$work/stderr"; then
  fail "gif: $(head -c 300 "$work/stderr")"
fi
exit $((failures != 0))
