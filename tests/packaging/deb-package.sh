#!/usr/bin/env bash
# tools/make-deb.sh makes a package that lintian finds nothing to say about; it holds
# the stripped hack and zintra-wayland, the hack's settings description, their compressed
# man pages, the copyright and the changelog, and depends on what dpkg-shlibdeps found
# the two linked with.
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
-rwxr-xr-x root/root ./usr/bin/zintra-wayland
-rwxr-xr-x root/root ./usr/libexec/xscreensaver/zintra
-rw-r--r-- root/root ./usr/share/applications/screensavers/zintra.desktop
-rw-r--r-- root/root ./usr/share/doc/zintra/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/zintra/copyright
-rw-r--r-- root/root ./usr/share/man/man6/zintra-wayland.6.gz
-rw-r--r-- root/root ./usr/share/man/man6/zintra.6.gz
-rw-r--r-- root/root ./usr/share/xscreensaver/config/zintra.xml
CONTENTS
diff "$work/expected" "$work/contents" || die "the package holds other files than the expected eight"
dpkg-deb -x "$deb" "$work/tree"
hack=$work/tree/usr/libexec/xscreensaver/zintra
for program in "$hack" "$work/tree/usr/bin/zintra-wayland"; do
  readelf -S "$program" | grep -q -E '\.(symtab|debug_)' && die "the packaged $(basename "$program") is not stripped"
done
zcat "$work/tree/usr/share/man/man6/zintra-wayland.6.gz" | grep -q '^\.TH ZINTRA-WAYLAND 6' || die "the man page is not zintra-wayland(6)"
zcat "$work/tree/usr/share/man/man6/zintra.6.gz" | grep -q '^\.TH ZINTRA 6' || die "the man page is not zintra(6)"
cmp "$src/x11/zintra.xml" "$work/tree/usr/share/xscreensaver/config/zintra.xml" || die "the settings description is not x11/zintra.xml"
copyright=$work/tree/usr/share/doc/zintra/copyright
head -n1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  die "the copyright file is not in the machine-readable format"
# The licence's text, as it stands in LICENSE after its copyright line.
sed -n '/^License: Expat$/,/^$/p' "$copyright" | sed '/^$/d' | tail -n +2 | sed 's/^ //; s/^\.$//' >"$work/licence"
sed '1,/^Copyright/d' "$src/LICENSE" | sed '/./,$!d' | cmp -s - "$work/licence" || die "the copyright file does not carry LICENSE's text"
# zintra-wayland holds code generated from three protocol files: each is named with its licence.
for protocol in wlr-layer-shell-unstable-v1 xdg-shell xdg-output-unstable-v1; do
  grep -q "^Files: .*$protocol\.xml" "$copyright" || die "the copyright file does not name $protocol.xml"
done

# Each library the programs need at run time belongs to a package the control file names.
depends=$(dpkg-deb -f "$deb" Depends)
# The package names alone, one a line: versions and alternatives dropped.
names=$(sed 's/ *([^)]*)//g; s/ *[|,] */\n/g' <<<"$depends")
for library in $(readelf -d "$hack" "$work/tree/usr/bin/zintra-wayland" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort -u); do
  path=$(ldconfig -p | awk -v l="$library" '$1 == l { print $NF; exit }')
  # dpkg knows a file by the path its package ships, under /lib or /usr/lib.
  owner=$({ dpkg -S "$path" || dpkg -S "$(readlink -f "$path")"; } 2>/dev/null | head -n1 | cut -d: -f1)
  [ -n "$owner" ] || die "no package on this machine holds $library"
  grep -qxF "$owner" <<<"$names" || die "Depends ($depends) does not name $owner, which holds $library"
done

# Its debug symbols: zintra-dbgsym beside it, as lintian-clean, holding each program's
# debug sections under its build id, which gdb then finds for the stripped program.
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
[ "$(dpkg-deb -f "$dbgsym" Depends)" = "zintra (= $(dpkg-deb -f "$deb" Version))" ] || die "the dbgsym does not depend on this zintra"
dpkg-deb -x "$dbgsym" "$work/tree"
build_ids=" $(dpkg-deb -f "$dbgsym" Build-Ids) "
# A function of each program's own source that gdb must place by line.
for entry in "$hack convertRect pixel_conversion.cpp" "$work/tree/usr/bin/zintra-wayland layOutInstances screen_layout.cpp"; do
  read -r program function source <<<"$entry"
  name=$(basename "$program")
  build_id=$(readelf -n "$program" | sed -n 's/^ *Build ID: *\([0-9a-f]*\)$/\1/p')
  [ -n "$build_id" ] || die "the packaged $name has no build id"
  [[ $build_ids == *" $build_id "* ]] || die "the dbgsym's Build-Ids ($build_ids) lack $name's $build_id"
  debug_file=$work/tree/usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug
  [ -f "$debug_file" ] || die "the dbgsym lacks usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug"
  gdb -batch -nx -iex "set debug-file-directory $work/tree/usr/lib/debug" -ex "info line $function" "$program" \
    >"$work/gdb" 2>&1
  grep -q "$source" "$work/gdb" || die "gdb finds no source line for $name by its build id: $(head -c 400 "$work/gdb")"
done
finish "Depends: $depends; zintra-dbgsym by build ids$build_ids"
