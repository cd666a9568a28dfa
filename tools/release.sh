#!/usr/bin/env bash
# Makes a release of the commit checked out: builds it from two fresh clones in
# different folders, checks that both give the same saver byte for byte and that it
# needs only system DLLs, and writes dist/zintra-VERSION-setup.exe,
# dist/zintra-VERSION-win64.zip, the browser page dist/zintra-VERSION-web.zip, the Debian package of the X11 hack
# dist/zintra_VERSION_ARCH.deb (tools/make-deb.sh), dist/SHA256SUMS and the saver's
# symbols.
# With ZINTRA_SIGN_CERT and ZINTRA_SIGN_KEY set (ZINTRA_SIGN_PASS, ZINTRA_TIMESTAMP_URL and
# the others of packaging/sign.sh as needed) zintra.scr, the uninstaller and the installer
# are signed; the second clone's files then get the first's signatures attached, which
# fails unless each program is the one signed, and must come out the same byte for byte.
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
unset ZINTRA_SIGNATURES ZINTRA_SIGNATURES_FROM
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
           -DBUILD_TESTING=OFF -DZINTRA_TOOLS=OFF -DZINTRA_X11=OFF -DZINTRA_WEB=ON &&
         cmake --build "$tree/build" --target windows zintra_web -j8 &&
         bash "$tree/tools/make-deb.sh" "$tree/deb" "$tree"; } >"$work/$1.log" 2>&1; then
    tail -40 "$work/$1.log" >&2
    echo "release: the build in $tree failed" >&2
    exit 1
  fi
}

# Packs clone NAME's build into $work/NAME/dist with that clone's own packaging scripts,
# the Debian package beside the Windows files.
package_clone() {
  local tree=$work/$1
  bash "$tree/packaging/package.sh" "$version" "$tree/build/windows/zintra.scr" "$tree/dist" "$tree/build/web"
  cp "$tree/deb/$deb" "$tree/dist/"
  (cd "$tree/dist" && sha256sum "zintra-$version-setup.exe" "zintra-$version-win64.zip" "zintra-$version-web.zip" "$deb" \
    >SHA256SUMS)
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

if [ -n "${ZINTRA_SIGN_CERT:-}" ]; then
  [ -n "${ZINTRA_SIGN_KEY:-}" ] || { echo "release: ZINTRA_SIGN_CERT is set but ZINTRA_SIGN_KEY is not" >&2; exit 1; }
  for file in "$ZINTRA_SIGN_CERT" "$ZINTRA_SIGN_KEY"; do
    [ -r "$file" ] || { echo "release: cannot read $file" >&2; exit 1; }
  done
  echo "release: signing with $ZINTRA_SIGN_CERT"
  [ -n "${ZINTRA_TIMESTAMP_URL:-}" ] ||
    echo "release: no ZINTRA_TIMESTAMP_URL: the signatures are valid only while the certificate is"
  ZINTRA_SIGNATURES=$work/signatures package_clone a
  # The second clone signs nothing: it takes the first clone's signatures.
  ZINTRA_SIGNATURES_FROM=$work/signatures package_clone b
else
  echo "release: ZINTRA_SIGN_CERT is not set: the release is unsigned"
  package_clone a
  package_clone b
fi
for file in "zintra-$version-setup.exe" "zintra-$version-win64.zip" "zintra-$version-web.zip" "$deb" SHA256SUMS; do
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
