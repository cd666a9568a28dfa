#!/bin/sh
# The committed art is what the sources make: regenerate into a scratch
# folder (twice, to catch output that varies from run to run) and compare
# every file byte for byte with the tree.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/zintra-regen.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

"$root/tools/art/regenerate.sh" "$work/a"
"$root/tools/art/regenerate.sh" "$work/b"
status=0
for f in assets/sheet.png win32/resources/bitmap103.bmp win32/resources/zintra.ico packaging/welcome.bmp packaging/welcome-2x.bmp \
         docs/contact-sheet.png; do
    if ! cmp -s "$work/a/$f" "$work/b/$f"; then
        echo "FAIL: $f differs between two runs"; status=1
    fi
    if ! cmp -s "$work/a/$f" "$root/$f"; then
        echo "FAIL: $f does not match what art/ makes; run tools/art/regenerate.sh"; status=1
    fi
done
[ $status -eq 0 ] && echo "art matches its sources"
exit $status
