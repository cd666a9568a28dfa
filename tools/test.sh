#!/usr/bin/env bash
# Builds everything and runs every test: the native core and tools, the X11 hack, its
# hack-only build and its Debian package, and the Windows saver's tests under Wine on a
# virtual display.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZINTRA_BUILD_DIR:-$root/build}
bash "$root/tools/install-deps.sh"
# Every part on, whatever an earlier configure of this folder chose: a part whose
# tools or libraries are missing fails the configure, and its messages are shown.
mkdir -p "$build"
if ! cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBUILD_TESTING=ON -DZINTRA_X11=ON -DZINTRA_WAYLAND=ON -DZINTRA_WINDOWS=ON -DZINTRA_TOOLS=ON -DZINTRA_SANITIZED_TWIN=ON -DZINTRA_WEB=ON \
    >"$build/configure.log" 2>&1; then
  cat "$build/configure.log" >&2
  echo "test.sh: configure failed (log in $build/configure.log)" >&2
  exit 1
fi
cmake --build "$build" -j"$(nproc)"
cd "$build"
ctest --output-on-failure -j"$(nproc)" </dev/null
