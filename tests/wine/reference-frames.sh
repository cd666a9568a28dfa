#!/usr/bin/env bash
# Renders every case of a reference-frame list with zintra-render and writes each as
# zintra-image-dump's plain layout (size, palette, indices) into OUT_DIR, with the
# list beside them, for the Win32 tests to read.
set -eu
source "$(dirname "$0")/../shell/test-lib.sh"
[ $# -eq 4 ] || usage "reference-frames.sh ZINTRA_RENDER ZINTRA_IMAGE_DUMP CASES OUT_DIR"
render=$1 dump=$2 cases=$3 out=$4
mkdir -p "$out"
make_work_dir
while read -r name size seed count kinds trail logo ticks scale; do
  case "$name" in '#'* | '') continue ;; esac
  "$render" --size "$size" --seed "$seed" --count "$count" --kinds "$kinds" --trail "$trail" \
    --logo "$logo" --ticks "$ticks" --scale "${scale:-1}" --out "$work/$name.png" || die "zintra-render: $name"
  "$dump" "$work/$name.png" > "$out/$name.dump" || die "zintra-image-dump: $name"
done < "$cases"
cp "$cases" "$out/cases.txt"
finish "reference frames in $out"
