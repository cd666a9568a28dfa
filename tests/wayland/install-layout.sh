#!/usr/bin/env bash
# A packager's build of zintra-wayland alone: `cmake --install --strip` writes exactly the
# stripped program and its man page, the uninstall target takes them and the folders the
# install made away again; and with ZINTRA_WAYLAND on but libwayland-client missing, the
# configure fails and names the Debian package to install.
# usage: install-layout.sh SOURCE_DIR
set -u
source "$(dirname "$0")/../shell/test-lib.sh"
src=$1
make_work_dir
build=$work/build
options=(-DCMAKE_INSTALL_PREFIX=/usr -DBUILD_TESTING=OFF -DZINTRA_WINDOWS=OFF -DZINTRA_TOOLS=OFF -DZINTRA_X11=OFF)
cmake -S "$src" -B "$build" "${options[@]}" -DZINTRA_WAYLAND=ON >"$work/configure.log" 2>&1 ||
  die "the configure failed: $(tail -c 1500 "$work/configure.log")"
cmake --build "$build" -j4 >"$work/build.log" 2>&1 || die "the build failed: $(tail -c 1500 "$work/build.log")"
DESTDIR=$work/root cmake --install "$build" --strip >"$work/install.log" 2>&1 ||
  fail "cmake --install --strip failed: $(tail -c 800 "$work/install.log")"
(cd "$work/root" && find . -type f -printf '%m %p\n' | sort) >"$work/installed"
printf '%s\n' "755 ./usr/bin/zintra-wayland" "644 ./usr/share/man/man6/zintra-wayland.6" | sort >"$work/expected"
diff "$work/expected" "$work/installed" >&2 || fail "the install wrote other files than zintra-wayland and its man page"
readelf -S "$work/root/usr/bin/zintra-wayland" | grep -q -E '\.(symtab|debug_)' && fail "the installed program is not stripped"
"$work/root/usr/bin/zintra-wayland" --help >"$work/help" 2>&1 || fail "the installed program does not run"
man -l "$work/root/usr/share/man/man6/zintra-wayland.6" >/dev/null 2>"$work/man.log" || fail "man cannot read the page"
[ -s "$work/man.log" ] && fail "man warns: $(cat "$work/man.log")"
DESTDIR=$work/root cmake --build "$build" --target uninstall >"$work/uninstall.log" 2>&1 ||
  fail "the uninstall target failed: $(tail -c 800 "$work/uninstall.log")"
[ -e "$work/root" ] && fail "after uninstall the tree holds: $(cd "$work/root" && find . | tr '\n' ' ')"

# Where pkg-config finds no libwayland-client, asking for the part fails and names
# libwayland-dev.
mkdir "$work/no-pc"
if PKG_CONFIG_LIBDIR=$work/no-pc PKG_CONFIG_PATH= cmake -S "$src" -B "$work/no-wayland" "${options[@]}" \
    -DZINTRA_WAYLAND=ON >"$work/no-wayland.log" 2>&1; then
  fail "the configure with ZINTRA_WAYLAND on and no libwayland-client succeeded"
fi
# CMake wraps the message: read it as one line.
tr -s '\n ' ' ' <"$work/no-wayland.log" |
  grep -q 'libwayland-client not found: install libwayland-dev, or configure with -DZINTRA_WAYLAND=OFF' || fail "the failed configure does not name libwayland-dev: $(tail -c 600 "$work/no-wayland.log")"
finish
