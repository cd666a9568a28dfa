#!/usr/bin/env bash
# `cmake --install` puts the hack, its settings description and its man page where
# Debian's XScreenSaver looks, under any prefix, and the man page's FILES lists them;
# every option the description can pass is one zintra accepts, at its lowest, highest
# and default value, written as the documents tell users to write it.
set -u
build=$1 zintra=$2
source "$(dirname "$0")/../shell/test-lib.sh"
make_work_dir

for prefix in /usr /opt/zintra; do
  DESTDIR="$work/root" cmake --install "$build" --prefix "$prefix" > "$work/log" 2>&1 ||
    fail "cmake --install --prefix $prefix: $(tail -c 300 "$work/log")"
  [ -x "$work/root$prefix/libexec/xscreensaver/zintra" ] || fail "$prefix: no executable libexec/xscreensaver/zintra"
  [ -f "$work/root$prefix/share/xscreensaver/config/zintra.xml" ] || fail "$prefix: no share/xscreensaver/config/zintra.xml"
  [ -f "$work/root$prefix/share/man/man6/zintra.6" ] || fail "$prefix: no share/man/man6/zintra.6"
done

# The man page's FILES names every file of the hack's the install writes.
man=$work/root/usr/share/man/man6/zintra.6
while IFS= read -r -d '' file; do
  path=${file#"$work/root"}
  [[ $path == */man/* ]] && continue
  sed -n '/^\.SH FILES/,/^\.SH /p' "$man" | grep -qxF ".I $path" || fail "the man page's FILES does not list $path"
done < <(find "$work/root/usr" -type f \( -name zintra -o -name 'zintra.*' \) -print0)

xml=$work/root/usr/share/xscreensaver/config/zintra.xml
[ -f "$xml" ] || die "no description installed"
grep -q '<screensaver name="zintra"' "$xml" || fail "the description does not name the hack zintra"
grep -q '<command arg="--root"/>' "$xml" || fail "the description does not run the hack with --root"
# Each argument the settings dialog may add, with a number's % as low, high and default.
args=()
while IFS= read -r line; do
  for attribute in arg arg-set arg-unset; do
    value=$(sed -n "s/.* $attribute=\"\\([^\"]*\\)\".*/\\1/p" <<< "$line")
    [ -n "$value" ] || continue
    # The settings page matches a line's words against these exactly: each is in the one
    # form the documents tell users to write, two dashes and a value after a space.
    [[ $value =~ ^--[a-z][a-z0-9-]*(\ [^\ =-][^\ =]*)?$ ]] ||
      fail "the description's '$value' is not in the form --option or --option VALUE"
    if [[ $value == *%* ]]; then
      for bound in low high default; do
        number=$(sed -n "s/.* $bound=\"\\([^\"]*\\)\".*/\\1/p" <<< "$line")
        args+=("${value//%/$number}")
      done
    else
      args+=("$value")
    fi
  done
done < <(tr '\n' ' ' < "$xml" | sed 's/\/>/\/>\n/g' | grep -E '<(command|number|boolean|option) ')
[ ${#args[@]} -ge 17 ] || fail "only ${#args[@]} arguments found in the description"
# The twelve kind boxes and the one "all kinds" box are the whole choice: a mask would
# disagree with the boxes.
for arg in "${args[@]}"; do
  case $arg in
    --kinds*) fail "the description passes '$arg' beside the kind boxes" ;;
  esac
done
# The settings page heads the description with its last line, as for every other hack.
tr '\n' ' ' < "$xml" | grep -qE 'Written by [^<;]+; [0-9]{4}\. *</_description>' ||
  fail "the description does not end with a 'Written by ...; YEAR.' line"
for arg in "${args[@]}"; do
  # shellcheck disable=SC2086
  env -u DISPLAY "$zintra" $arg --help > /dev/null 2> "$work/err" || fail "zintra rejects '$arg': $(cat "$work/err")"
done
finish "installed under /usr and /opt/zintra; ${#args[@]} description arguments accepted"
