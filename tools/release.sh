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
# The certificate and key are checked before anything is built.
#   release.sh [DIST]   DIST (default: dist/ in the tree) is replaced once all is made
# ZINTRA_RELEASE_SINGLE_BUILD=1 builds one clone only, leaving out the check that a second
# build is the same: for tests of the signing, never for a release to publish.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[ $# -le 1 ] || { echo "usage: release.sh [DIST]" >&2; exit 2; }
dist=${1:-$root/dist}
mkdir -p "$(dirname "$dist")"
dist=$(cd "$(dirname "$dist")" && pwd)/$(basename "$dist")
single=${ZINTRA_RELEASE_SINGLE_BUILD:-0}
# Signing needs a certificate that gives valid signatures today and a key it can reach:
# said in one line before the builds rather than after them.
if [ -n "${ZINTRA_SIGN_CERT:-}" ]; then
  bash "$root/packaging/sign.sh" check || exit 1
elif [ -n "${ZINTRA_SIGN_KEY:-}" ]; then
  echo "release: ZINTRA_SIGN_KEY is set but ZINTRA_SIGN_CERT is not" >&2
  exit 1
fi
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
trap 'exit 130' INT
trap 'exit 143' TERM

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
[ "$single" = 1 ] || build_clone b
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$work/a/build/CMakeCache.txt")
[ -n "$version" ] || { echo "release: no project version in the build" >&2; exit 1; }
deb=zintra_${version}_$(dpkg --print-architecture).deb

saver=$work/a/build/windows/zintra.scr
if [ "$single" = 1 ]; then
  echo "release: ZINTRA_RELEASE_SINGLE_BUILD=1: one build, not checked against a second"
elif ! cmp -s "$saver" "$work/b/build/windows/zintra.scr"; then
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
  echo "release: signing with $ZINTRA_SIGN_CERT and ${ZINTRA_SIGN_KEY%%;pin-value=*}"
  [ -n "${ZINTRA_TIMESTAMP_URL:-}" ] ||
    echo "release: no ZINTRA_TIMESTAMP_URL: the signatures are valid only while the certificate is"
  ZINTRA_SIGNATURES=$work/signatures package_clone a
  # The second clone signs nothing: it takes the first clone's signatures.
  [ "$single" = 1 ] || ZINTRA_SIGNATURES_FROM=$work/signatures package_clone b
else
  echo "release: ZINTRA_SIGN_CERT is not set: the release is unsigned"
  package_clone a
  [ "$single" = 1 ] || package_clone b
fi
if [ "$single" != 1 ]; then
  for file in "zintra-$version-setup.exe" "zintra-$version-win64.zip" "zintra-$version-web.zip" "$deb" SHA256SUMS; do
    if cmp -s "$work/a/dist/$file" "$work/b/dist/$file"; then
      echo "release: $file is identical from both clones"
    else
      echo "release: $file differs between the clones" >&2
      exit 1
    fi
  done
fi

lintian --fail-on error,warning "$work/a/dist/$deb" || { echo "release: lintian finds fault with $deb" >&2; exit 1; }

rm -rf "$dist"
mkdir -p "$dist/zintra-$version-symbols"
cp "$work/a/dist/"* "$dist/"
cp "$work/a/build/windows/zintra.scr.debug" "$dist/zintra-$version-symbols/"
# The hack's symbols, by build id, in the Debian way: its dbgsym package.
dbgsym=zintra-dbgsym_${version}_$(dpkg --print-architecture).deb
[ "$single" = 1 ] || cmp -s "$work/a/deb/$dbgsym" "$work/b/deb/$dbgsym" || { echo "release: $dbgsym differs between the clones" >&2; exit 1; }
cp "$work/a/deb/$dbgsym" "$dist/zintra-$version-symbols/"
[ "$single" = 1 ] || echo "release: zintra.scr ($(stat -c %s "$saver") bytes) is identical from both clones"
echo "release: wrote $dist:"
(cd "$dist" && cat SHA256SUMS)
