#!/usr/bin/env bash
# The package is the same byte for byte when tools/make-deb.sh makes it again from a
# copy of the tree (uncommitted changes included) in another folder, at another time.
# usage: deb-reproducible.sh SOURCE_DIR DEB_DIR
set -u
src=$1 deb_dir=$2
source "$(dirname "$0")/../shell/test-lib.sh"
make_work_dir
debs=("$deb_dir"/zintra_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || die "not one package in $deb_dir: ${debs[*]}"
mkdir "$work/copy"
(cd "$src" && git ls-files -z --cached --others --exclude-standard | tar --null -T - -c) | tar -x -C "$work/copy" ||
  die "cannot copy the tree"
SOURCE_DATE_EPOCH=$(git -C "$src" log -1 --format=%ct) || die "not a git clone: $src"
export SOURCE_DATE_EPOCH
again=$(bash "$src/tools/make-deb.sh" "$work/again" "$work/copy") || die "make-deb.sh failed in a copy of the tree"
[ "$(basename "${debs[0]}")" = "$(basename "$again")" ] || die "the two folders named the package differently: ${debs[0]}, $again"
cmp "${debs[0]}" "$again" || die "the package differs between two folders of the same tree"
finish "$(basename "$again") is the same from two folders of the tree"
