#!/usr/bin/env bash
# Rebuilds the renderer and rewrites golden.txt from its current output.
# Run after an intended change of the art (assets/sheet.png) or of the engine:
#   tests/render/regenerate-golden.sh [BUILD_DIR]      (default: build)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
build=${1:-$source_dir/build}
cmake -S "$source_dir" -B "$build" >/dev/null
cmake --build "$build" --target zintra-render zintra-image-dump
exec bash "$here/run-golden.sh" update "$build/tools/render/zintra-render" \
  "$build/tools/render/zintra-image-dump" "$here/golden.txt"
