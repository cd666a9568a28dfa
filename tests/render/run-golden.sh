#!/usr/bin/env bash
# Renders every case of golden.txt and compares (check) or rewrites (update) the
# SHA-256 of the decoded image: "image W H", 768 palette bytes, the indices.
set -u
if [ $# -ne 4 ] || { [ "$1" != check ] && [ "$1" != update ]; }; then
  echo "usage: run-golden.sh check|update ZINTRA_RENDER ZINTRA_IMAGE_DUMP GOLDEN_FILE" >&2
  exit 2
fi
mode=$1 render=$2 dump=$3 golden=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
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
    echo "FAIL $name: zintra-render failed" >&2
    failures=$((failures + 1))
    echo "$line" >> "$work/golden.new"
    continue
  fi
  got=$("$dump" "$file" | sha256sum | cut -d' ' -f1)
  printf '%s %s %s %s\n' "$got" "$name" "$format" "$args" >> "$work/golden.new"
  if [ "$mode" = check ]; then
    if [ "$got" = "$want" ]; then
      echo "ok   $name"
    else
      echo "FAIL $name: got $got, golden $want" >&2
      failures=$((failures + 1))
    fi
  fi
done < "$golden"
if [ "$mode" = update ]; then
  [ $failures -eq 0 ] || { echo "not updated: $failures case(s) failed to render" >&2; exit 1; }
  cp "$work/golden.new" "$golden"
  echo "updated $golden"
  exit 0
fi
if [ $failures -ne 0 ]; then
  echo "$failures case(s) differ. If the change is intended (new art, deliberate engine change)," >&2
  echo "regenerate with tests/render/regenerate-golden.sh and commit golden.txt." >&2
  exit 1
fi
