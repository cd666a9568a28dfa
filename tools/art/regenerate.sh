#!/bin/sh
# Rebuilds the art tool and regenerates the art from art/*.svg.
#   tools/art/regenerate.sh            write into the repository
#   tools/art/regenerate.sh OUT_DIR    write OUT_DIR/assets/sheet.png etc. instead
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=${1:-$root}
build=$(mktemp -d "${TMPDIR:-/tmp}/zintra-art.XXXXXX")
trap 'rm -rf "$build"' EXIT INT TERM

g++ -std=c++17 -O2 -Wall -Wextra -I"$root" -o "$build/make_art" "$here/make_art.cpp" \
    $(pkg-config --cflags --libs librsvg-2.0 cairo imagequant libpng)
mkdir -p "$out"
OMP_NUM_THREADS=1 "$build/make_art" "$root/art" "$out"
