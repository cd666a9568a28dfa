#!/usr/bin/env bash
# zintra-pack refuses a sheet it cannot use: a clear message, a non-zero exit status,
# and no output file (nor its partial twin) left behind.
# Usage: bad-input.sh ZINTRA_PACK SHEET.png
set -u
pack=$1 sheet=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../shell/test-lib.sh"
make_work_dir
# Fixtures made from the real sheet, so each differs from a good one in one way only.
head -c 4000 "$sheet" >"$work/truncated.png"
head -c 8 "$sheet" >"$work/signature-only.png"
: >"$work/empty.png"
echo "not a picture" >"$work/text.png"
convert -size 640x2055 xc:red -strip PNG24:"$work/rgb.png"
convert "$sheet" -strip PNG24:"$work/sheet-as-rgb.png"
convert -size 640x2054 xc:black -strip -define png:color-type=3 -define png:bit-depth=8 PNG8:"$work/short.png"
convert -size 641x2055 xc:black -strip -define png:color-type=3 -define png:bit-depth=8 PNG8:"$work/wide.png"
convert -size 640x2055 xc:black -fill white -draw 'point 1,1' -strip -define png:color-type=3 \
  -define png:bit-depth=8 PNG8:"$work/two-colours.png"
convert -size 640x2055 xc:black -strip -define png:color-type=3 -define png:bit-depth=4 PNG8:"$work/four-bit.png"
convert "$sheet" -strip -interlace PNG PNG8:"$work/interlaced.png"
# status | part of the message | input (relative: made above; fixtures: committed)
cases=(
  "1|No such file or directory|missing.png"
  "1|not a readable PNG|empty.png"
  "1|not a readable PNG|text.png"
  "1|not a readable PNG|signature-only.png"
  "1|not a readable PNG|truncated.png"
  "1|not an 8-bit indexed PNG|rgb.png"
  "1|not an 8-bit indexed PNG|sheet-as-rgb.png"
  "1|not an 8-bit indexed PNG|four-bit.png"
  "1|interlaced|interlaced.png"
  "1|must be 640 by 2055 pixels|short.png"
  "1|must be 640 by 2055 pixels|wide.png"
  "1|must have 256 palette entries|two-colours.png"
  "1|100000 by 100000 pixels is more than the tools take|fixtures:oversized.png"
  "1|not a readable PNG|fixtures:huge-chunk.png"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r want message input <<<"$entry"
  case $input in
    fixtures:*) path=$here/${input#fixtures:} ;;
    *) path=$work/$input ;;
  esac
  mkdir -p "$work/out"
  if expect_exit "[$input]" "$want" "$message" "$pack" "$path" "$work/out/sheet.cpp" && [ -n "$(ls -A "$work/out")" ]; then
    fail "[$input] wrote $(ls "$work/out")"
  fi
  rm -rf "$work/out"
done
# Wrong argument counts: usage, status 2, nothing written.
for arguments in "" "$sheet" "$sheet $work/a.cpp extra"; do
  # shellcheck disable=SC2086
  "$pack" $arguments >/dev/null 2>"$work/stderr"
  status=$?
  if [ $status -ne 2 ] || ! grep -q "usage: zintra-pack" "$work/stderr" || [ -e "$work/a.cpp" ]; then
    fail "[zintra-pack $arguments] status $status, $(head -c 200 "$work/stderr")"
  fi
done
# The good sheet still packs, so the refusals above are about the inputs.
if ! "$pack" "$sheet" "$work/good.cpp" 2>"$work/stderr" || [ ! -s "$work/good.cpp" ]; then
  fail "the committed sheet did not pack: $(head -c 200 "$work/stderr")"
fi
finish "${#cases[@]} bad sheets and 3 bad command lines refused, nothing written"
