#!/usr/bin/env bash
# tools/make-deb.sh makes a package that lintian finds nothing to say about; it holds
# the stripped hack, its settings description, its compressed man page, the copyright
# and the changelog, and depends on what dpkg-shlibdeps found the hack linked with.
# Leaves it in OUT_DIR for the tests that install it.
# usage: deb-package.sh SOURCE_DIR OUT_DIR
set -u
src=$1 out=$2
source "$(dirname "$0")/../shell/test-lib.sh"
make_work_dir

SOURCE_DATE_EPOCH=$(git -C "$src" log -1 --format=%ct) || die "not a git clone: $src"
export SOURCE_DATE_EPOCH
rm -rf "$out"
deb=$(bash "$src/tools/make-deb.sh" "$out" "$src") || die "make-deb.sh failed in $src"
echo "ok   made $(basename "$deb") ($(stat -c %s "$deb") bytes)"

# No errors, warnings or notes; root may run lintian, which only says it need not.
lintian --fail-on error,warning --display-info "$deb" >"$work/lintian" 2>"$work/lintian.err"
status=$?
cat "$work/lintian"
[ $status -eq 0 ] || die "lintian: $(cat "$work/lintian.err")"
! grep -q . "$work/lintian" || die "lintian has remarks"
echo "ok   lintian: nothing to report"

dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $1, $2, $6 }' >"$work/contents"
cat >"$work/expected" <<'CONTENTS'
-rwxr-xr-x root/root ./usr/libexec/xscreensaver/zintra
-rw-r--r-- root/root ./usr/share/applications/screensavers/zintra.desktop
-rw-r--r-- root/root ./usr/share/doc/zintra/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/zintra/copyright
-rw-r--r-- root/root ./usr/share/man/man6/zintra.6.gz
-rw-r--r-- root/root ./usr/share/xscreensaver/config/zintra.xml
CONTENTS
diff "$work/expected" "$work/contents" || die "the package holds other files than the hack's six"
dpkg-deb -x "$deb" "$work/tree"
hack=$work/tree/usr/libexec/xscreensaver/zintra
readelf -S "$hack" | grep -q -E '\.(symtab|debug_)' && die "the packaged hack is not stripped"
zcat "$work/tree/usr/share/man/man6/zintra.6.gz" | grep -q '^\.TH ZINTRA 6' || die "the man page is not zintra(6)"
cmp "$src/x11/zintra.xml" "$work/tree/usr/share/xscreensaver/config/zintra.xml" || die "the settings description is not x11/zintra.xml"
copyright=$work/tree/usr/share/doc/zintra/copyright
head -n1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  die "the copyright file is not in the machine-readable format"
# The licence's text, as it stands in LICENSE after its copyright line.
sed -n '/^License: Expat$/,$p' "$copyright" | tail -n +2 | sed 's/^ //; s/^\.$//' >"$work/licence"
sed '1,/^Copyright/d' "$src/LICENSE" | sed '/./,$!d' | cmp -s - "$work/licence" || die "the copyright file does not carry LICENSE's text"

# Each library the hack needs at run time belongs to a package the control file names.
depends=$(dpkg-deb -f "$deb" Depends)
# The package names alone, one a line: versions and alternatives dropped.
names=$(sed 's/ *([^)]*)//g; s/ *[|,] */\n/g' <<<"$depends")
for library in $(readelf -d "$hack" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
  path=$(ldconfig -p | awk -v l="$library" '$1 == l { print $NF; exit }')
  # dpkg knows a file by the path its package ships, under /lib or /usr/lib.
  owner=$({ dpkg -S "$path" || dpkg -S "$(readlink -f "$path")"; } 2>/dev/null | head -n1 | cut -d: -f1)
  [ -n "$owner" ] || die "no package on this machine holds $library"
  grep -qxF "$owner" <<<"$names" || die "Depends ($depends) does not name $owner, which holds $library"
done

# Its debug symbols: zintra-dbgsym beside it, as lintian-clean, holding the hack's debug
# sections under its build id, which gdb then finds for the stripped hack.
dbgsyms=("$out"/zintra-dbgsym_*.deb)
[ ${#dbgsyms[@]} -eq 1 ] && [ -f "${dbgsyms[0]}" ] || die "no zintra-dbgsym package beside the package"
dbgsym=${dbgsyms[0]}
# Checked alone, without the source package that names both, lintian notes that it cannot
# tell whether the documentation's link leads to a package of the same source.
lintian --fail-on error,warning --display-info \
  --suppress-tags cannot-check-whether-usr-share-doc-symlink-points-to-foreign-package "$dbgsym" \
  >"$work/lintian" 2>"$work/lintian.err" ||
  die "lintian on the dbgsym: $(cat "$work/lintian" "$work/lintian.err")"
! grep -q . "$work/lintian" || die "lintian has remarks on the dbgsym: $(cat "$work/lintian")"
build_id=$(readelf -n "$hack" | sed -n 's/^ *Build ID: *\([0-9a-f]*\)$/\1/p')
[ -n "$build_id" ] || die "the packaged hack has no build id"
[ "$(dpkg-deb -f "$dbgsym" Build-Ids)" = "$build_id" ] || die "the dbgsym's Build-Ids is not the hack's $build_id"
[ "$(dpkg-deb -f "$dbgsym" Depends)" = "zintra (= $(dpkg-deb -f "$deb" Version))" ] || die "the dbgsym does not depend on this zintra"
dpkg-deb -x "$dbgsym" "$work/tree"
debug_file=$work/tree/usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug
[ -f "$debug_file" ] || die "the dbgsym lacks usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug"
gdb -batch -nx -iex "set debug-file-directory $work/tree/usr/lib/debug" -ex "info line convertRect" "$hack" \
  >"$work/gdb" 2>&1
grep -q 'pixel_conversion.cpp' "$work/gdb" || die "gdb finds no source line for the hack by its build id: $(head -c 400 "$work/gdb")"
finish "Depends: $depends; zintra-dbgsym by build id $build_id"
