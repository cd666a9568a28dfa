#!/usr/bin/env bash
# The release's web zip: packaging/package.sh makes the same zintra-VERSION-web.zip
# byte for byte from two folders at two times, lists it in SHA256SUMS, and it holds
# exactly the built page, the server's files, a README.txt and the licence.
# usage: release-zip.sh SOURCE_DIR VERSION SAVER WEB_DIR
set -u
source "$(dirname "$0")/../shell/test-lib.sh"
[ $# -eq 4 ] || usage "release-zip.sh SOURCE_DIR VERSION SAVER WEB_DIR"
src=$1 version=$2 saver=$3 web=$4
make_work_dir
zip=zintra-$version-web.zip
export SOURCE_DATE_EPOCH=1700000000
for run in first second; do
  mkdir -p "$work/$run"
  (cd "$work/$run" && bash "$src/packaging/package.sh" "$version" "$saver" "$work/$run/dist" "$web") \
    >"$work/$run.log" 2>&1 || { cat "$work/$run.log"; die "package.sh failed ($run)"; }
  sleep 2  # a zip keeps times to two seconds
done
check "the web zip is the same from two folders and times" cmp "$work/first/dist/$zip" "$work/second/dist/$zip"
check "SHA256SUMS lists the web zip" grep -q " $zip\$" "$work/first/dist/SHA256SUMS"
(cd "$work/first/dist" && sha256sum -c --quiet SHA256SUMS) || fail "SHA256SUMS does not match the files"
listed=$(unzip -Z1 "$work/first/dist/$zip" | tr '\n' ' ')
expected="zintra.html README.txt LICENSE.txt site/index.html site/zintra.css site/zintra.js site/zintra.wasm "
[ "$listed" = "$expected" ] || fail "the zip holds: $listed"
mkdir "$work/unzipped"
unzip -q -d "$work/unzipped" "$work/first/dist/$zip" || fail "the zip does not unpack"
check "the zip's page is the built one" cmp "$work/unzipped/zintra.html" "$web/zintra.html"
check "the zip's module is the built one" cmp "$work/unzipped/site/zintra.wasm" "$web/site/zintra.wasm"
check "the zip's README.txt names its version and says site/ is a server's" \
  grep -q "Zintra $version for web browsers" "$work/unzipped/README.txt"
check "the zip's README.txt says site/ is for a web server" grep -q "for a web server only" "$work/unzipped/README.txt"
finish "$zip is reproducible and holds the page"
