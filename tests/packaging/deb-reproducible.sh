#!/usr/bin/env bash
# The package is the same byte for byte when tools/make-deb.sh makes it again from a
# copy of the tree (uncommitted changes included) in another folder, at another time.
# usage: deb-reproducible.sh SOURCE_DIR DEB_DIR
set -u
src=$1 deb_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL $*" >&2; exit 1; }
debs=("$deb_dir"/zintra_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "not one package in $deb_dir: ${debs[*]}"
mkdir "$work/copy"
(cd "$src" && git ls-files -z --cached --others --exclude-standard | tar --null -T - -c) | tar -x -C "$work/copy" ||
  fail "cannot copy the tree"
SOURCE_DATE_EPOCH=$(git -C "$src" log -1 --format=%ct) || fail "not a git clone: $src"
export SOURCE_DATE_EPOCH
again=$(bash "$src/tools/make-deb.sh" "$work/again" "$work/copy") || fail "make-deb.sh failed in a copy of the tree"
[ "$(basename "${debs[0]}")" = "$(basename "$again")" ] || fail "the two folders named the package differently: ${debs[0]}, $again"
cmp "${debs[0]}" "$again" || fail "the package differs between two folders of the same tree"
echo "ok   $(basename "$again") is the same from two folders of the tree"
