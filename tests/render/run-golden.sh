#!/usr/bin/env bash
# Renders every case of golden.txt and compares (check) or rewrites (update) the
# SHA-256 of the decoded image: "image W H", 768 palette bytes, the indices.
set -u
source "$(dirname "$0")/../shell/test-lib.sh"
if [ $# -ne 4 ] || { [ "$1" != check ] && [ "$1" != update ]; }; then
  usage "run-golden.sh check|update ZINTRA_RENDER ZINTRA_IMAGE_DUMP GOLDEN_FILE"
fi
mode=$1 render=$2 dump=$3 golden=$4
make_work_dir
: > "$work/golden.new"
while IFS= read -r line || [ -n "$line" ]; do
  case "$line" in
    '#'* | '') echo "$line" >> "$work/golden.new"; continue ;;
  esac
  read -r want name format args <<< "$line"
  file="$work/$name.$format"
  if [ "$format" = png ]; then
    output=(--out "$file")
  else
    output=(--gif "$file")
  fi
  # shellcheck disable=SC2086  # the case's options are whitespace-separated words
  if ! "$render" $args "${output[@]}"; then
    fail "$name: zintra-render failed"
    echo "$line" >> "$work/golden.new"
    continue
  fi
  got=$("$dump" "$file" | sha256sum | cut -d' ' -f1)
  printf '%s %s %s %s\n' "$got" "$name" "$format" "$args" >> "$work/golden.new"
  if [ "$mode" = check ]; then
    if [ "$got" = "$want" ]; then
      echo "ok   $name"
    else
      fail "$name: got $got, golden $want"
    fi
  fi
done < "$golden"
if [ "$mode" = update ]; then
  [ "$test_failures" -eq 0 ] || die "not updated: $test_failures case(s) failed to render"
  cp "$work/golden.new" "$golden"
  finish "updated $golden"
fi
if [ "$test_failures" -ne 0 ]; then
  note "if the change is intended (new art, deliberate engine change), regenerate with" \
    "tests/render/regenerate-golden.sh and commit golden.txt"
fi
finish
