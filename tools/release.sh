#!/usr/bin/env bash
# Makes a release of the commit checked out: builds it from two fresh clones in
# different folders, checks that both give the same saver byte for byte and that it
# needs only system DLLs, and writes dist/zintra-VERSION-setup.exe,
# dist/zintra-VERSION-win64.zip, the Debian package of the X11 hack
# dist/zintra_VERSION_ARCH.deb (tools/make-deb.sh), dist/SHA256SUMS and the saver's
# symbols.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dist=$root/dist
bash "$root/tools/install-deps.sh"

commit=$(git -C "$root" rev-parse HEAD)
if [ -n "$(git -C "$root" status --porcelain --untracked-files=no)" ]; then
  echo "release: uncommitted changes are left out; building commit $commit" >&2
fi
# Everything packed carries the commit's time, so the archives do not change with the
# day they were made.
SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct "$commit")
export SOURCE_DATE_EPOCH TZ=UTC LC_ALL=C
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Clones the commit into $work/NAME and builds the saver and the installer there.
build_clone() {
  local tree=$work/$1
  git clone -q --no-checkout "$root" "$tree"
  git -C "$tree" checkout -q --detach "$commit"
  echo "release: building in $tree"
  # Only what ships: the Windows half without its tests; the package makes its own build.
  if ! { cmake -S "$tree" -B "$tree/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
           -DBUILD_TESTING=OFF -DZINTRA_TOOLS=OFF -DZINTRA_X11=OFF &&
         cmake --build "$tree/build" --target windows -j8 &&
         bash "$tree/tools/make-deb.sh" "$tree/deb" "$tree"; } >"$work/$1.log" 2>&1; then
    tail -40 "$work/$1.log" >&2
    echo "release: the build in $tree failed" >&2
    exit 1
  fi
}

# Packs clone NAME's build into $work/NAME/dist.
package_clone() {
  local tree=$work/$1
  local windows=$tree/build/windows out=$tree/dist stage=$tree/stage
  mkdir -p "$out" "$stage"
  cp "$windows/zintra-$version-setup.exe" "$tree/deb/$deb" "$out/"
  # Windows text files for Windows users.
  cp "$windows/zintra.scr" "$stage/zintra.scr"
  sed 's/$/\r/' "$tree/LICENSE" >"$stage/LICENSE.txt"
  sed "s/@VERSION@/$version/g; s/\$/\\r/" "$tree/packaging/portable-readme.txt" >"$stage/README.txt"
  chmod 644 "$stage"/*
  touch -d "@$SOURCE_DATE_EPOCH" "$stage"/*
  # -X: no owner or extra time fields; names in a fixed order, no folder entries.
  (cd "$stage" && zip -q -X -D -9 "$out/zintra-$version-win64.zip" zintra.scr README.txt LICENSE.txt)
  (cd "$out" && sha256sum "zintra-$version-setup.exe" "zintra-$version-win64.zip" "$deb" >SHA256SUMS)
}

build_clone a
build_clone b
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$work/a/build/CMakeCache.txt")
[ -n "$version" ] || { echo "release: no project version in the build" >&2; exit 1; }
deb=zintra_${version}_$(dpkg --print-architecture).deb

saver=$work/a/build/windows/zintra.scr
if ! cmp -s "$saver" "$work/b/build/windows/zintra.scr"; then
  echo "release: the two clones built different zintra.scr files" >&2
  exit 1
fi
# One x86-64 program whose imports are all Windows' own DLLs.
headers=$(x86_64-w64-mingw32-objdump -p "$saver")
grep -q 'file format pei-x86-64' <<<"$headers" || { echo "release: zintra.scr is not x86-64" >&2; exit 1; }
foreign=$(sed -n 's/^\tDLL Name: //p' <<<"$headers" |
  grep -viE '^(kernel32|user32|gdi32|advapi32|comctl32|winmm|msvcrt)\.dll$' || true)
[ -z "$foreign" ] || { echo "release: zintra.scr needs non-system DLLs: $foreign" >&2; exit 1; }

package_clone a
package_clone b
for file in "zintra-$version-setup.exe" "zintra-$version-win64.zip" "$deb" SHA256SUMS; do
  if cmp -s "$work/a/dist/$file" "$work/b/dist/$file"; then
    echo "release: $file is identical from both clones"
  else
    echo "release: $file differs between the clones" >&2
    exit 1
  fi
done

lintian --fail-on error,warning "$work/a/dist/$deb" || { echo "release: lintian finds fault with $deb" >&2; exit 1; }

rm -rf "$dist"
mkdir -p "$dist/zintra-$version-symbols"
cp "$work/a/dist/"* "$dist/"
cp "$work/a/build/windows/zintra.scr.debug" "$dist/zintra-$version-symbols/"
echo "release: zintra.scr ($(stat -c %s "$saver") bytes) is identical from both clones"
echo "release: wrote $dist:"
(cd "$dist" && cat SHA256SUMS)
