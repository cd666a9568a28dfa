#!/usr/bin/env bash
# Packs the release's files from a built saver:
#   package.sh VERSION SAVER OUT_DIR [WEB_DIR]
# writes OUT_DIR/zintra-VERSION-setup.exe, OUT_DIR/zintra-VERSION-win64.zip (the saver,
# README.txt, LICENSE.txt), with WEB_DIR (a build's web/ folder) also
# OUT_DIR/zintra-VERSION-web.zip (zintra.html, the site/ files, README.txt, LICENSE.txt), and
# OUT_DIR/SHA256SUMS. With ZINTRA_SIGN_CERT set (see sign.sh)
# zintra.scr is signed before it goes into the installer and the zip, the uninstaller
# before it goes into the installer, and the installer last; every signature is verified.
# Without it nothing is signed, and it says so. SOURCE_DATE_EPOCH, when set, dates the
# zip's entries. Everything is made in a folder of its own and moved to OUT_DIR only once
# all of it is signed: a failure (a time-stamp server that stops answering half way, say)
# writes nothing there.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
[ $# -eq 3 ] || [ $# -eq 4 ] || { echo "usage: package.sh VERSION SAVER OUT_DIR [WEB_DIR]" >&2; exit 2; }
version=$1 saver=$2 out=$3 web=${4:-}
export TZ=UTC LC_ALL=C
stage=$(mktemp -d) made=$(mktemp -d)  # absolute: makensis works in its script's folder
trap 'rm -rf "$stage" "$made"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
mkdir -p "$out"
out=$(cd "$out" && pwd)

cp "$saver" "$stage/zintra.scr"
installer_options=()
if [ -n "${ZINTRA_SIGN_CERT:-}" ]; then
  bash "$here/sign.sh" sign zintra.scr "$stage/zintra.scr"
  installer_options=(--sign)
else
  echo "package: ZINTRA_SIGN_CERT is not set: zintra.scr, the uninstaller and the installer are not signed"
fi
bash "$here/make-installer.sh" "$version" "$stage/zintra.scr" "$made/zintra-$version-setup.exe" "${installer_options[@]}"

# Windows text files for Windows users.
sed 's/$/\r/' "$root/LICENSE" >"$stage/LICENSE.txt"
sed "s/@VERSION@/$version/g; s/\$/\\r/" "$here/portable-readme.txt" >"$stage/README.txt"
chmod 644 "$stage"/*
touch -d "@${SOURCE_DATE_EPOCH:-0}" "$stage"/*
# -X: no owner or extra time fields; names in a fixed order, no folder entries.
(cd "$stage" && zip -q -X -D -9 "$made/zintra-$version-win64.zip" zintra.scr README.txt LICENSE.txt)
listed=("zintra-$version-setup.exe" "zintra-$version-win64.zip")
if [ -n "$web" ]; then
  # The page, whole in one file and as a server's files, dated and ordered as above.
  mkdir -p "$stage/web/site"
  cp "$web/zintra.html" "$stage/web/"
  cp "$web/site/index.html" "$web/site/zintra.css" "$web/site/zintra.js" "$web/site/zintra.wasm" "$stage/web/site/"
  cp "$root/LICENSE" "$stage/web/LICENSE.txt"
  # What each file is for, and that site/ is a server's.
  sed "s/@VERSION@/$version/g; s/\$/\\r/" "$here/web-readme.txt" >"$stage/web/README.txt"
  chmod 644 "$stage/web/zintra.html" "$stage/web/README.txt" "$stage/web/LICENSE.txt" "$stage/web/site"/*
  touch -d "@${SOURCE_DATE_EPOCH:-0}" "$stage/web/zintra.html" "$stage/web/README.txt" "$stage/web/LICENSE.txt" \
    "$stage/web/site"/*
  (cd "$stage/web" && zip -q -X -D -9 "$made/zintra-$version-web.zip" zintra.html README.txt LICENSE.txt \
    site/index.html site/zintra.css site/zintra.js site/zintra.wasm)
  listed+=("zintra-$version-web.zip")
fi
(cd "$made" && sha256sum "${listed[@]}" >SHA256SUMS)
for file in "${listed[@]}" SHA256SUMS; do
  mv -f "$made/$file" "$out/$file"
done
