#!/usr/bin/env bash
# The virtual screen: a --monitors or --scale render must be, pixel for pixel, each
# monitor rendered alone with --size at its canvas size and its own seed, enlarged by
# the scale, cut to the monitor and put at its place in the bounding box, with black
# (index 255) wherever no monitor is. Each monitor's seed stands worked out in the
# table (monitorSeed of engine/screen_layout.h): the primary keeps the run's seed, the
# others differ, and a seed near 2^32 wraps.
# Also: GIF frames of such a screen are its stills.
# Usage: monitors.sh ZINTRA_RENDER ZINTRA_IMAGE_DUMP PYTHON3
set -u
render=$1 dump=$2 python=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../shell/test-lib.sh"
make_work_dir

# Sixteen 640x480 monitors in a 4 by 4 grid with gaps; the primary, listed first, is
# second in its row and third from the top, so others lie left of and above it. The
# seeds of a run with seed 1, in listed order:
grid_seeds=(1 2654435770 1013904243 3668340012 2027808485 387276958 3041712727 1401181200
  4055616969 2415085442 774553915 3428989684 1788458157 147926630 2802362399 1161830872)
grid="" grid_places=""
for i in $(seq 0 15); do
  cell=$(((i + 9) % 16))
  x=$(((cell % 4 - 1) * 700)) y=$(((cell / 4 - 2) * 500))
  grid+="${grid:+,}640x480$(printf '%+d%+d' $x $y)"
  grid_places+=" $((x + 700)),$((y + 1000)),640,480,640x480,${grid_seeds[i]}"
done

crowd="--count 20 --kinds 0x1fff --trail 1 --ticks 150"
# name | layout options | seed | screen | scale | monitors as X,Y,W,H,CANVAS,SEED (in listed order) | options
cases=(
  "one-monitor|--monitors 1024x768+0+0|2024|1024x768|1|0,0,1024,768,1024x768,2024|$crowd"
  "one-monitor-negative|--monitors 1023x767-1023-767|7|1023x767|1|0,0,1023,767,1023x767,7|$crowd --logo 0"
  "side-by-side|--monitors 1024x768+0+0,1280x1024+1024+0|5|2304x1024|1|0,0,1024,768,1024x768,5 1024,0,1280,1024,1280x1024,2654435774|$crowd"
  "same-size-pair-seed-wraps|--monitors 800x600+0+0,800x600+800+0|4294967295|1600x600|1|0,0,800,600,800x600,4294967295 800,0,800,600,800x600,2654435768|$crowd"
  "left-and-above|--monitors 1024x768+0+0,800x600-800+100,1280x720-200-720|3|1880x1488|1|800,720,1024,768,1024x768,3 0,820,800,600,800x600,2654435772 600,0,1280,720,1280x720,1013904245|$crowd"
  "sixteen|--monitors $grid|1|2740x1980|1|$grid_places|--count 3 --kinds 0xfff --ticks 40"
  "scale-2-size|--scale 2 --size 2560x1600|9|2560x1600|2|0,0,2560,1600,1280x800,9|$crowd"
  "scale-3-cut|--scale 3 --size 2000x1500|12|2000x1500|3|0,0,2000,1500,667x500,12|$crowd"
  "scale-2-monitors|--monitors 1920x1080+0+0,1280x1024-1280+56 --scale 2|11|3200x1080|2|1280,0,1920,1080,960x540,11 0,56,1280,1024,640x512,2654435780|$crowd"
  "scale-4-cut|--monitors 2561x1921+0+0,2560x1920+0+1921 --scale 4|13|2561x3841|4|0,0,2561,1921,641x481,13 0,1921,2560,1920,640x480,2654435782|$crowd"
  # --fit: a scale whose canvas would be below 640x480 drops until it is not.
  "fit-scale-3-drops-to-2|--fit --scale 3 --size 1920x1080|14|1920x1080|2|0,0,1920,1080,960x540,14|$crowd"
  "fit-scale-4-monitors|--fit --scale 4 --monitors 1920x1080+0+0,1280x1024-1280+56|15|3200x1080|2|1280,0,1920,1080,960x540,15 0,56,1280,1024,640x512,2654435784|$crowd"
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
    IFS=, read -r x y width height canvas monitor_seed <<<"$place"
    monitor_dump="$work/monitor$index.dump"
    # shellcheck disable=SC2086
    if ! "$render" --size "$canvas" --seed "$monitor_seed" $options --out "$work/monitor.png" ||
      ! "$dump" "$work/monitor.png" >"$monitor_dump"; then
      fail "$name: monitor $((index + 1)) alone failed"
      continue 2
    fi
    specs+=("$x,$y,$width,$height,$monitor_dump")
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
before=$test_failures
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
  [ "$test_failures" -eq "$before" ] && echo "ok   gif frames of a screen match its stills"
elif ! grep -q "no GIF support" "$work/stderr"; then
  fail "gif: $(head -c 300 "$work/stderr")"
fi
finish "${#cases[@]} virtual screens"
