#!/usr/bin/env bash
# The README's hack-only build followed literally in a clean Debian root
# (tests/packaging/clean-root.sh): its block from `sudo apt-get install` to
# `zintra --help`, line by line in a copy of the tree, installs exactly the packages it
# names and builds, installs and runs the hack; the uninstall target it gives then leaves
# the root as it was before the build, file and folder.
# usage: readme-hack-build.sh SOURCE_DIR CACHE_DIR
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../shell/test-lib.sh"
source "$here/clean-root.sh"

if [ "${1:-}" = inside ]; then
  root=$2 src=$3 block=$4
  mkdir "$root/tmp/src"
  (cd "$src" && git ls-files -z --cached --others --exclude-standard | tar --null -T - -c) | tar -x -C "$root/tmp/src" ||
    die "cannot copy the tree into the root"
  # The root's own apt answers yes, as a person would, and dpkg need not sync each file
  # of a root that is thrown away.
  printf 'APT::Get::Assume-Yes "true";\nDPkg::Options { "--force-unsafe-io"; };\n' >"$root/etc/apt/apt.conf.d/90test"
  number=0
  while IFS= read -r line; do
    number=$((number + 1))
    in_root sh -c "cd /tmp/src && ${line#sudo }" >"$root/tmp/step.log" 2>&1 ||
      die "README line '$line' failed in a clean root: $(tail -c 1500 "$root/tmp/step.log")"
    [ $number -eq 1 ] && snapshot >"$root/tmp/before"
  done <"$block"
  grep -q -- '--root' "$root/tmp/step.log" || die "the last README line did not print zintra's help"
  [ -x "$root/usr/libexec/xscreensaver/zintra" ] || die "the README's install put no hack in /usr/libexec/xscreensaver"
  in_root readelf -S /usr/libexec/xscreensaver/zintra | grep -q -E '\.(symtab|debug_)' && die "the README's install is not stripped"
  echo "ok   the README's $number lines build, install and run the hack in a clean root"
  in_root sh -c "cd /tmp/src && cmake --build build --target uninstall" >"$root/tmp/uninstall.log" 2>&1 ||
    die "the uninstall target failed: $(tail -c 1000 "$root/tmp/uninstall.log")"
  snapshot >"$root/tmp/after"
  diff "$root/tmp/before" "$root/tmp/after" >"$root/tmp/left" ||
    die "after uninstall the root differs from before the build: $(head -c 1500 "$root/tmp/left")"
  finish "the uninstall target left the root as it was before the install"
fi

src=$1 cache=$2
make_work_dir
# The block: from the apt-get line to the fence that closes it.
sed -n '/^sudo apt-get install --no-install-recommends /,/^```$/p' "$src/README.md" | sed '$d' >"$work/block"
[ "$(wc -l <"$work/block")" -ge 4 ] || die "no hack-only build block in README.md"
tail -n1 "$work/block" | grep -qx '/usr/libexec/xscreensaver/zintra --help' ||
  die "the README block does not end with the installed hack's --help"
grep -qF 'sudo cmake --build build --target uninstall' "$src/README.md" || die "the README gives no uninstall command"
run_clean_root "$cache" "$here/readme-hack-build.sh" "$src" "$work/block"
finish
