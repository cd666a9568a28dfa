#!/usr/bin/env bash
# The committed art is what the sources make: regenerate into a scratch
# folder (twice, to catch output that varies from run to run) and compare
# every file byte for byte with the tree.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/tests/shell/test-lib.sh"
make_work_dir

"$root/tools/art/regenerate.sh" "$work/a" || die "tools/art/regenerate.sh failed"
"$root/tools/art/regenerate.sh" "$work/b" || die "tools/art/regenerate.sh failed the second time"
for f in assets/sheet.png win32/resources/bitmap103.bmp win32/resources/zintra.ico packaging/welcome.bmp packaging/welcome-2x.bmp \
         packaging/header.bmp packaging/header-2x.bmp packaging/checks.bmp packaging/checks-2x.bmp packaging/installer.ico \
         docs/contact-sheet.png; do
    cmp -s "$work/a/$f" "$work/b/$f" || fail "$f differs between two runs"
    cmp -s "$work/a/$f" "$root/$f" || fail "$f does not match what art/ makes; run tools/art/regenerate.sh"
done
finish "art matches its sources"
