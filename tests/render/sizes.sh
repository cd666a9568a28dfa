#!/usr/bin/env bash
# zintra-render across a table of client sizes and settings, from a single pixel to the
# largest it takes: each run succeeds and writes an image of the canvas size the saver's
# rule gives; then virtual screens (--monitors, --scale) at their limits. Run under the
# sanitizers too, where it is a memory check of the engine and the PNG and GIF writers.
# Usage: sizes.sh ZINTRA_RENDER ZINTRA_IMAGE_DUMP
set -u
render=$1 dump=$2
source "$(dirname "$0")/../shell/test-lib.sh"
make_work_dir
# renders_as IMAGE WORDS...: zintra-render with those options writes a WxH image.
renders_as() {
  local image=$1 header
  shift
  if ! "$render" "$@" --out "$work/frame.png" 2>"$work/stderr"; then
    fail "[$*] $(head -c 300 "$work/stderr")"
    return
  fi
  header=$("$dump" "$work/frame.png" | head -c 40 | head -n 1)
  [ "$header" = "image ${image%x*} ${image#*x}" ] || fail "[$*] wrote '$header', expected $image"
  rm -f "$work/frame.png"
}
# client size | canvas | further options
cases=(
  "1x1|640x480|--count 20 --kinds 0x1fff --trail 1 --ticks 300"
  "159x104|640x480|--count 20 --kinds 0xfff --trail 1 --logo 0 --ticks 200"
  "639x479|640x480|--count 3 --kinds 0x801 --ticks 50"
  "640x479|640x480|--count 1 --ticks 1"
  "641x481|641x481|--count 20 --kinds 0x1fff --trail 1 --ticks 400"
  "643x481|643x481|--count 7 --kinds 0x0a5 --trail 1 --ticks 100"
  "1366x768|1366x768|--count 20 --kinds 0xfff --trail 1 --logo 0 --ticks 300"
  "8192x1|640x480|--count 2 --ticks 10"
  "1x8192|640x480|--count 2 --ticks 10"
  "8192x481|8192x481|--count 20 --kinds 0x1fff --trail 1 --ticks 100"
  "641x8192|641x8192|--count 20 --kinds 0x1fff --trail 1 --ticks 100"
  "8192x8192|8192x8192|--count 20 --kinds 0x1fff --trail 1 --ticks 3"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r size canvas options <<<"$entry"
  # shellcheck disable=SC2086  # the case's options are whitespace-separated words
  renders_as "$canvas" --size "$size" $options
done
# Virtual screens at the limits: the largest box, the widest, the largest scaled client,
# coordinates at both ends of 32 bits.
wide=$(for i in $(seq 0 4); do printf '16384x480%+d+0,' $((i * 16384)); done)
# screen options | image | further options
screens=(
  "--monitors 16384x4096+0+0|16384x4096|--count 20 --kinds 0x1fff --trail 1 --ticks 3"
  "--monitors ${wide%,}|81920x480|--count 20 --kinds 0x1fff --ticks 3"
  "--scale 4 --size 8192x8192|8192x8192|--count 20 --kinds 0x1fff --trail 1 --ticks 3"
  "--monitors 640x480-2147483648-2147483648,641x481-2147483008-2147483648|1281x481|--count 20 --ticks 20"
  "--monitors 640x480+2147483007+2147483167,640x480+2147482367+2147483167|1280x480|--count 20 --ticks 20"
)
for entry in "${screens[@]}"; do
  IFS='|' read -r screen image options <<<"$entry"
  # shellcheck disable=SC2086  # the case's options are whitespace-separated words
  renders_as "$image" $screen $options
done
# One animation at an odd size exercises the GIF writer's changed rectangles (a build
# without giflib says so and is let off).
if ! "$render" --size 1023x767 --count 20 --kinds 0x1fff --trail 1 --gif "$work/a.gif" --from 1 --to 60 \
  2>"$work/stderr" || [ ! -s "$work/a.gif" ]; then
  grep -q "no GIF support" "$work/stderr" || fail "[gif] $(head -c 300 "$work/stderr")"
fi
finish "${#cases[@]} client sizes, ${#screens[@]} screens and an animation rendered"
