#!/usr/bin/env bash
# zintra-wayland's pixels against zintra-render's frames for the same seeds and ticks, on
# headless sway: one output; two of different sizes, each output and the whole layout;
# --scale 2 on an output below 640x480 (the canvas stretched in its shape, black around)
# beside one on which the canvas fits only at scale 1;
# scale 2 beside scale 1; an output created while it runs; an output whose scale goes
# from 1 to 2 while it runs (a new saver at the new scale), and the same under --scale 2
# (the saver's place is unchanged: it keeps its frame, drawn anew into buffers of scale
# 2); fractional scales, 1.5 and 1.75 (each drawn at its device size at scale 1, the
# Windows rule, through the viewport); 17 outputs over a coloured desktop (the 16th
# shows its saver, the 17th, beyond the most instances, black); and the xdg fallback on weston
# at scale 1 (pixman, whose screenshots read the buffers' unused byte as alpha) and 2 (GL). Each layout runs in a compositor of its own, all at once.
set -u
source "$(dirname "$0")/../shell/test-lib.sh"
source "$(dirname "$0")/compositor-lib.sh"
wayland=$1 render=$2 compare=$3
make_work_dir
seed=305419896
seed2=$(((seed + 0x9E3779B9) % 4294967296))
settings=(--count 6 --kinds 0xfff)

# Takes screenshots until one equals the reference: the run stops stepping at --frames,
# so a frame that is wrong stays wrong and the comparison never succeeds. 8 s at most.
expect_shot() {
  local what=$1 dir=$2 reference=$3 shot=$4
  shift 4
  local k
  for ((k = 0; k < 40; k++)); do
    if on "$dir" "$@" "$shot" 2>/dev/null && "$compare" "$shot" "$reference" >"$shot.txt"; then
      return 0
    fi
    sleep 0.2
  done
  fail "$what: $(cat "$shot.txt" 2>/dev/null)"
}

run_saver() {
  local dir=$1
  shift
  client_env "$dir"
  "${client_env[@]}" "$wayland" "$@" >"$dir/saver.log" 2>&1 &
  echo $! >"$dir/saver.pid"
  add_cleanup "kill $! 2>/dev/null"
}

start_sway "$work/one" 1 "output HEADLESS-1 mode 800x600 position 0 0"
start_sway "$work/two" 2 "output HEADLESS-1 mode 1024x768 position 0 0" \
  "output HEADLESS-2 mode 800x600 position 1024 100"
start_sway "$work/fit" 2 "output HEADLESS-1 mode 600x400 position 0 0" \
  "output HEADLESS-2 mode 1000x600 position 600 0"
start_sway "$work/scaled" 2 "output HEADLESS-1 mode 1600x1200 position 0 0 scale 2" \
  "output HEADLESS-2 mode 800x600 position 800 0"
start_sway "$work/added" 1 "output HEADLESS-1 mode 800x600 position 0 0" \
  "output HEADLESS-2 mode 640x480 position 800 0"
start_sway "$work/fractional" 2 "output HEADLESS-1 mode 1920x1080 position 0 0 scale 1.5" \
  "output HEADLESS-2 mode 1400x1050 position 1280 0 scale 1.75"
many=("output * bg #336699 solid_color")
for ((k = 1; k <= 17; k++)); do many+=("output HEADLESS-$k mode 640x480 position $(((k - 1) * 640)) 0"); done
start_sway "$work/many" 17 "${many[@]}"
start_sway "$work/rescaled" 1 "output HEADLESS-1 mode 1600x1200 position 0 0"
start_sway "$work/kept" 1 "output HEADLESS-1 mode 1600x1200 position 0 0"
start_weston "$work/weston" 800 600 1 pixman
start_weston "$work/weston2" 800 600 2  # weston sizes are logical: 1600x1200 pixels
for dir in one two fit scaled fractional many added rescaled kept weston weston2; do wait_compositor "$work/$dir"; done

run_saver "$work/one" --seed "$seed" "${settings[@]}" --trail --frames 45
run_saver "$work/two" --seed "$seed" "${settings[@]}" --frames 30
run_saver "$work/fit" --seed "$seed" "${settings[@]}" --scale 2 --frames 20
run_saver "$work/scaled" --seed "$seed" "${settings[@]}" --frames 25
run_saver "$work/fractional" --seed "$seed" "${settings[@]}" --frames 20
run_saver "$work/many" --seed "$seed" "${settings[@]}" --frames 20
run_saver "$work/added" --seed "$seed" "${settings[@]}" --no-logo --frames 20
run_saver "$work/rescaled" --seed "$seed" "${settings[@]}" --frames 20
run_saver "$work/kept" --seed "$seed" "${settings[@]}" --scale 2 --frames 20
run_saver "$work/weston" --seed "$seed" "${settings[@]}" --frames 35
run_saver "$work/weston2" --seed "$seed" "${settings[@]}" --frames 15

r() { "$render" --seed "$1" "${settings[@]}" "${@:2}"; }
r "$seed" --size 800x600 --trail 1 --ticks 45 --out "$work/one.png"
r "$seed" --ticks 44 --size 800x600 --trail 1 --out "$work/one-early.png"
r "$seed" --monitors 1024x768+0+0,800x600+1024+100 --ticks 30 --out "$work/two.png"
r "$seed2" --size 800x600 --ticks 30 --out "$work/two-2.png"
r "$seed" --monitors 600x400+0+0,1000x600+600+0 --scale 2 --fit --ticks 20 --out "$work/fit.png"
r "$seed" --size 1600x1200 --scale 2 --ticks 25 --out "$work/scaled-1.png"
r "$seed2" --size 800x600 --ticks 25 --out "$work/scaled-2.png"
r "$seed" --size 1920x1080 --fit --ticks 20 --out "$work/fractional-1.png"
r "$seed2" --size 1400x1050 --fit --ticks 20 --out "$work/fractional-2.png"
r $(((seed + 15 * 0x9E3779B9) % 4294967296)) --size 640x480 --ticks 20 --out "$work/many-16.png"
convert -size 640x480 xc:black "$work/black.png"
r "$seed" --size 800x600 --logo 0 --ticks 20 --out "$work/added-1.png"
r "$seed2" --size 640x480 --logo 0 --ticks 20 --out "$work/added-2.png"
r "$seed" --size 1600x1200 --ticks 20 --out "$work/rescaled-1.png"
r "$seed" --size 1600x1200 --scale 2 --ticks 20 --out "$work/rescaled-2.png"
r "$seed" --size 800x600 --ticks 35 --out "$work/weston.png"
r "$seed" --size 1600x1200 --scale 2 --ticks 15 --out "$work/weston2.png"

expect_shot "one output" "$work/one" "$work/one.png" "$work/one-shot.png" grim
# The check sees a one-tick error.
check "a frame one tick early differs" sh -c "! '$compare' '$work/one-shot.png' '$work/one-early.png' >/dev/null"
expect_shot "two outputs, the layout" "$work/two" "$work/two.png" "$work/two-shot.png" grim
expect_shot "two outputs, the second" "$work/two" "$work/two-2.png" "$work/two-2-shot.png" grim -o HEADLESS-2
expect_shot "a stretched canvas and a lower scale" "$work/fit" "$work/fit.png" "$work/fit-shot.png" grim
expect_shot "scale 2 output" "$work/scaled" "$work/scaled-1.png" "$work/scaled-1-shot.png" grim -o HEADLESS-1
expect_shot "scale 1 beside it" "$work/scaled" "$work/scaled-2.png" "$work/scaled-2-shot.png" grim -o HEADLESS-2
expect_shot "scale 1.5, at its device size" "$work/fractional" "$work/fractional-1.png" "$work/fractional-1-shot.png" \
  grim -o HEADLESS-1
expect_shot "scale 1.75, at its device size" "$work/fractional" "$work/fractional-2.png" "$work/fractional-2-shot.png" \
  grim -o HEADLESS-2
expect_shot "the 16th of 17 outputs" "$work/many" "$work/many-16.png" "$work/many-16-shot.png" grim -o HEADLESS-16
expect_shot "the 17th of 17 outputs, black" "$work/many" "$work/black.png" "$work/many-17-shot.png" grim -o HEADLESS-17
expect_shot "before an output is added" "$work/added" "$work/added-1.png" "$work/added-1-shot.png" grim -o HEADLESS-1
on "$work/added" swaymsg -q create_output || fail "swaymsg create_output"
expect_shot "the added output" "$work/added" "$work/added-2.png" "$work/added-2-shot.png" grim -o HEADLESS-2
expect_shot "the first output, unchanged" "$work/added" "$work/added-1.png" "$work/added-1-shot.png" grim -o HEADLESS-1
expect_shot "before the scale changes" "$work/rescaled" "$work/rescaled-1.png" "$work/rescaled-1-shot.png" grim
on "$work/rescaled" swaymsg -q output HEADLESS-1 scale 2 || fail "swaymsg output HEADLESS-1 scale 2"
expect_shot "after the scale went to 2" "$work/rescaled" "$work/rescaled-2.png" "$work/rescaled-2-shot.png" \
  grim -o HEADLESS-1
expect_shot "--scale 2 before the scale changes" "$work/kept" "$work/rescaled-2.png" "$work/kept-1-shot.png" grim
on "$work/kept" swaymsg -q output HEADLESS-1 scale 2 || fail "swaymsg output HEADLESS-1 scale 2"
expect_shot "--scale 2 after the scale went to 2" "$work/kept" "$work/rescaled-2.png" "$work/kept-2-shot.png" \
  grim -o HEADLESS-1
# weston's screenshooter writes wayland-screenshot-*.png in its working folder.
weston_shot() {
  local dir=$1.dir
  rm -rf "$dir"
  mkdir -p "$dir"
  (cd "$dir" && weston-screenshooter >/dev/null 2>&1) || return 1
  mv "$dir"/wayland-screenshot-*.png "$1"
}
export -f weston_shot
export work
expect_shot "xdg full screen on weston" "$work/weston" "$work/weston.png" "$work/weston-shot.png" bash -c 'weston_shot "$0"'
expect_shot "xdg full screen on weston at scale 2" "$work/weston2" "$work/weston2.png" "$work/weston2-shot.png" \
  bash -c 'weston_shot "$0"'

for dir in one two fit scaled fractional many added rescaled kept weston weston2; do
  kill -0 "$(cat "$work/$dir/saver.pid")" 2>/dev/null || fail "$dir: zintra-wayland ended early: $(cat "$work/$dir/saver.log")"
done
finish
