#!/usr/bin/env bash
# zintra on a window made by the test: with --frames N its window comes to equal
# zintra-render's frame after N ticks for the same seed, settings and size, colour for
# colour, one to one, stretched or in blocks, and holds it; with and without MIT-SHM;
# 15-, 16-, 24-, 30- and 32-bit TrueColor and 8-bit PseudoColor visuals; a scale the
# screen cannot hold the whole canvas at, dropped to one it can; after a resize; the
# visuals it cannot use.
set -u
zintra=$1 render=$2 check=$3
source "$(dirname "$0")/../shell/test-lib.sh"
source "$(dirname "$0")/xvfb.sh"
make_work_dir

# size | seed | ticks | zintra-render settings | the same settings as zintra options
cases=(
  "1024x768|1|1||"
  "1024x768|7|60|--count 5 --kinds 0x1fff --trail 1|--count 5 --all-kinds --trail"
  "1024x768|11|90|--count 20 --kinds 0x0f0 --logo 0|-count 20 -kinds 0xf0 -no-logo"
  "1024x768|12|45|--count 8 --kinds 0x902 --trail 1|--count 8 --no-crest --boy --dragon --chance --trail"
  "1023x767|9|120|--count 20 --kinds 0x1fff --trail 1|--count 20 --kinds 0x1fff --trail"
  "1023x767|5|30|--count 3 --kinds 0x002 --logo 0|--count 3 --kinds 2 --no-logo --no-trail"
  "320x240|3|80|--count 6 --kinds 0x1fff --trail 1|--count 6 --all-kinds --trail --logo"
  "320x240|4|1|--count 1|"
  # A stretched canvas keeps its shape, centred on black, when the window is far from 4:3.
  "1000x300|6|40|--count 4 --kinds 0x0ff --trail 1 --fit|--count 4 --kinds 0xff --trail"
  "695x390|15|60|--count 5 --kinds 0x1fff --fit|--count 5 --all-kinds"
  # Each canvas pixel a 2x2 block; the odd size cuts the last blocks in half.
  "1280x962|13|50|--count 5 --kinds 0x1fff --trail 1 --scale 2|--count 5 --all-kinds --trail --scale 2"
  "1279x963|14|70|--count 20 --kinds 0x1fff --trail 1 --scale 2|--count 20 --all-kinds --trail --scale 2"
)
# run_cases LABEL CHECK-OPTIONS CASE...
run_cases() {
  local label=$1 check_options=$2 entry size seed ticks render_settings zintra_settings
  shift 2
  for entry in "$@"; do
    IFS='|' read -r size seed ticks render_settings zintra_settings <<< "$entry"
    # shellcheck disable=SC2086
    "$render" --size "$size" --seed "$seed" --ticks "$ticks" $render_settings --out "$work/expected.png" ||
      { fail "[$entry] zintra-render failed"; continue; }
    # shellcheck disable=SC2086
    "$check" $check_options --size "$size" --expect "$work/expected.png" -- "$zintra" --seed "$seed" --frames "$ticks" \
      $zintra_settings > "$work/out" 2>&1 || fail "$label [$entry]: $(cat "$work/out")"
  done
}

start_xvfb -screen 0 1280x1024x24
run_cases "MIT-SHM" "" "${cases[@]}"
# A 32-bit visual with alpha, as compositing desktops give: the alpha must be opaque.
run_cases "32-bit visual" --argb "${cases[1]}" "${cases[6]}"

# After the window shrinks below 640x480 the canvas is rebuilt, stretched, from tick 1.
resize_expected=()
for tick in $(seq 60); do
  "$render" --size 500x400 --seed 8 --count 3 --trail 1 --ticks "$tick" --out "$work/resized-$tick.png"
  resize_expected+=(--expect "$work/resized-$tick.png")
done
"$check" --size 1024x768 --resize 500x400 "${resize_expected[@]}" -- "$zintra" --seed 8 --count 3 --trail \
  > "$work/out" 2>&1 || fail "resize: $(cat "$work/out")"

# Without the extension every frame goes through plain XPutImage.
start_xvfb -screen 0 1280x1024x24 -extension MIT-SHM
run_cases "XPutImage" "" "${cases[1]}" "${cases[4]}" "${cases[6]}"

# Ten bits a component: each 8-bit colour widened.
start_xvfb -screen 0 1280x1024x30
run_cases "30-bit visual" "" "${cases[1]}" "${cases[6]}"

# Five and six bits a component: each colour the nearest the masks hold.
start_xvfb -screen 0 1280x1024x16
run_cases "16-bit visual" "" "${cases[1]}" "${cases[4]}" "${cases[6]}" "${cases[11]}"
start_xvfb -screen 0 1280x1024x16 -extension MIT-SHM
run_cases "16-bit visual, XPutImage" "" "${cases[1]}" "${cases[6]}"
start_xvfb -screen 0 1280x1024x15
run_cases "15-bit visual" "" "${cases[1]}" "${cases[6]}"

# 8-bit PseudoColor: the frame's indices through a colormap of the palette; the resize
# reads the colours through the window's colormap while zintra runs.
start_xvfb -screen 0 1280x1024x8
run_cases "8-bit PseudoColor" "" "${cases[1]}" "${cases[4]}" "${cases[6]}" "${cases[9]}" "${cases[11]}"
"$check" --size 1024x768 --resize 500x400 "${resize_expected[@]}" -- "$zintra" --seed 8 --count 3 --trail \
  > "$work/out" 2>&1 || fail "8-bit resize: $(cat "$work/out")"
start_xvfb -screen 0 1280x1024x8 -extension MIT-SHM
run_cases "8-bit PseudoColor, XPutImage" "" "${cases[1]}" "${cases[6]}"

# The scale drops until the whole canvas fits: --scale 3 and 4 on 1920x1080 show the
# 960x540 canvas in 2x2 blocks, --scale 2 on 1366x768 the 1366x768 one; a small window
# far from 4:3 shows the stretched canvas in its shape.
fit_cases=(
  "1920x1080|16|40|--count 6 --kinds 0x1fff --trail 1 --scale 3 --fit|--count 6 --all-kinds --trail --scale 3"
  "1920x1080|17|30|--count 4 --kinds 0x1fff --scale 4 --fit|--count 4 --all-kinds --scale 4"
  "1366x768|18|50|--count 5 --kinds 0x1fff --trail 1 --scale 2 --fit|--count 5 --all-kinds --trail --scale 2"
  "420x180|19|35|--count 4 --kinds 0x0ff --trail 1 --fit|--count 4 --kinds 0xff --trail"
  "300x450|20|45|--count 3 --kinds 0x1fff --fit|--count 3 --all-kinds"
)
for scale in 3 4; do
  "$render" --size 1920x1080 --seed 21 --count 3 --ticks 20 --scale "$scale" --fit --out "$work/scale-$scale.png"
done
"$render" --size 1920x1080 --seed 21 --count 3 --ticks 20 --scale 2 --fit --out "$work/scale-2.png"
for scale in 3 4; do
  cmp -s "$work/scale-$scale.png" "$work/scale-2.png" ||
    fail "zintra-render --fit --scale $scale on 1920x1080 is not the 960x540 canvas in 2x2 blocks"
done
start_xvfb -screen 0 1920x1080x24
run_cases "kept shape" "" "${fit_cases[@]}"
start_xvfb -screen 0 1920x1080x24 -extension MIT-SHM
run_cases "kept shape, XPutImage" "" "${fit_cases[0]}" "${fit_cases[4]}"
start_xvfb -screen 0 1920x1080x8
run_cases "kept shape, 8-bit PseudoColor" "" "${fit_cases[1]}" "${fit_cases[3]}"

# Visuals it cannot draw on: a clear message and status 1, before any drawing.
refused() {
  local label=$1 words=$2
  # shellcheck disable=SC2086
  "$check" --size 320x240 --status 1 $words -- "$zintra" --frames 1 > "$work/out" 2>&1
  grep -q "zintra draws on TrueColor visuals of 15 to 32 bits" "$work/out" ||
    fail "$label: $(cat "$work/out")"
}
refused "8-bit StaticColor" "--visual StaticColor"
refused "8-bit GrayScale" "--visual GrayScale"
refused "8-bit TrueColor" "--visual TrueColor"
refused "8-bit DirectColor" "--visual DirectColor"
start_xvfb -screen 0 640x480x24
refused "24-bit DirectColor" "--visual DirectColor"

finish "${#cases[@]} window cases with MIT-SHM, 3 without, 2 on 32-bit, 2 on 30-bit, 6 on 16-bit, 2 on 15-bit" \
  "and 7 on 8-bit PseudoColor visuals (scale 2 and a kept shape among them), ${#fit_cases[@]} dropped scales" \
  "and kept shapes (2 without MIT-SHM, 2 on 8-bit), two resizes, 5 visuals refused"
