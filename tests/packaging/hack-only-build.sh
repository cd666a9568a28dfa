#!/usr/bin/env bash
# A packager's build of the X11 hack alone, as the README gives it, on a PATH without
# mingw-w64, Wine, NSIS, clang or Xvfb and with GoogleTest hidden from CMake: the
# configure never looks for GoogleTest or a Windows tool, the build makes only the
# packer and the hack, `cmake --install --strip` writes exactly the stripped hack, its
# settings description and its man page, and the uninstall target removes exactly them
# and the folders the install made.
# With the tests on, the same configure fails and names the missing GoogleTest.
# usage: hack-only-build.sh SOURCE_DIR
set -u
src=$1
source "$(dirname "$0")/../shell/test-lib.sh"
make_work_dir

# Every program of this machine but those of the other halves and of the tests.
mkdir "$work/bin"
for dir in /usr/local/bin /usr/bin /bin; do
  for program in "$dir"/*; do
    name=${program##*/}
    case $name in
      *mingw* | wine* | *makensis* | clang* | Xvfb | xvfb-run) continue ;;
    esac
    [ -e "$work/bin/$name" ] || ln -s "$program" "$work/bin/$name"
  done
done
hidden=(env PATH="$work/bin")
"${hidden[@]}" sh -c 'command -v x86_64-w64-mingw32-g++-posix || command -v wine || command -v makensis' >/dev/null &&
  fail "the reduced PATH still has a Windows tool"

build=$work/build
configure=(cmake -S "$src" -B "$build" -DCMAKE_INSTALL_PREFIX=/usr
  -DBUILD_TESTING=OFF -DZINTRA_WINDOWS=OFF -DZINTRA_TOOLS=OFF -DZINTRA_WAYLAND=OFF -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON)
"${hidden[@]}" "${configure[@]}" --trace-expand --trace-redirect="$work/trace" >"$work/configure.log" 2>&1 ||
  die "the hack-only configure failed: $(tail -c 1500 "$work/configure.log")"
# What the configure looked for, as CMake's trace lists each call.
grep -E 'find_package\(GTest|add_subdirectory\([^)]*googletest' "$work/trace" && fail "the configure looked for GoogleTest"
grep -E 'ExternalProject_Add\(|find_program\(ZINTRA_(MINGW|MAKENSIS|WINE|CLANG)' "$work/trace" &&
  fail "the configure prepared the Windows half or the sanitized twin"
grep -v '^CMAKE_DISABLE_FIND_PACKAGE_GTest:' "$build/CMakeCache.txt" | grep -i -E 'gtest|googletest' &&
  fail "GoogleTest is named in the cache"
# Every target the build makes is the packer's, the icon table's, the sheet's, the core's
# or the hack's.
"${hidden[@]}" cmake --build "$build" --target help >"$work/targets" 2>&1
extra=$(sed -n 's/^\.\.\. \([^ ]*\).*/\1/p' "$work/targets" |
  grep -v -x -E 'all|clean|depend|edit_cache|rebuild_cache|install|install/local|install/strip|list_install_components|uninstall|zintra|zintra-pack|zintra-icon-table|zintra_[a-z0-9_]+|.*\.(o|i|s)')
[ -z "$extra" ] || fail "the hack-only build has other targets: $(echo $extra)"

"${hidden[@]}" cmake --build "$build" -j4 >"$work/build.log" 2>&1 ||
  die "the hack-only build failed: $(tail -c 1500 "$work/build.log")"
DESTDIR=$work/root "${hidden[@]}" cmake --install "$build" --strip >"$work/install.log" 2>&1 ||
  fail "cmake --install --strip failed: $(tail -c 800 "$work/install.log")"
(cd "$work/root" && find . -type f -printf '%m %p\n' | sort) >"$work/installed"
cat >"$work/expected" <<'FILES'
644 ./usr/share/applications/screensavers/zintra.desktop
644 ./usr/share/man/man6/zintra.6
644 ./usr/share/xscreensaver/config/zintra.xml
755 ./usr/libexec/xscreensaver/zintra
FILES
diff "$work/expected" "$work/installed" >&2 || fail "the install wrote other files than the hack's four"
grep -qx 'Exec=/usr/libexec/xscreensaver/zintra --root' "$work/root/usr/share/applications/screensavers/zintra.desktop" ||
  fail "the desktop entry does not run the installed hack with --root"
hack=$work/root/usr/libexec/xscreensaver/zintra
readelf -S "$hack" | grep -q -E '\.(symtab|debug_)' && fail "the installed hack is not stripped"
env -u DISPLAY "$hack" --help >"$work/help" 2>&1 || fail "the installed hack does not run: $(head -c 300 "$work/help")"
cmp -s "$src/x11/zintra.xml" "$work/root/usr/share/xscreensaver/config/zintra.xml" || fail "the installed zintra.xml is not x11/zintra.xml"

# The uninstall target takes away the files in install_manifest.txt and the folders
# the install made once they are empty: a file beside the hack keeps its folder, and
# once it has gone too, a second uninstall leaves nothing.
touch "$work/root/usr/libexec/xscreensaver/other-hack"
uninstall() {
  DESTDIR=$work/root "${hidden[@]}" cmake --build "$build" --target uninstall >"$work/uninstall.log" 2>&1 ||
    fail "the uninstall target failed: $(tail -c 800 "$work/uninstall.log")"
}
uninstall
grep -q 'Removed 4 installed files' "$work/uninstall.log" || fail "uninstall did not report the four files: $(cat "$work/uninstall.log")"
left=$(cd "$work/root" && find . | sort | tr '\n' ' ')
[ "$left" = ". ./usr ./usr/libexec ./usr/libexec/xscreensaver ./usr/libexec/xscreensaver/other-hack " ] ||
  fail "after uninstall the tree holds: $left"
rm "$work/root/usr/libexec/xscreensaver/other-hack"
uninstall
[ -e "$work/root" ] && fail "after the second uninstall the tree still holds: $(cd "$work/root" && find . | tr '\n' ' ')"

# A part that is on needs its libraries: with the tests on, the missing GoogleTest
# fails the configure and says what to install.
if "${hidden[@]}" cmake -S "$src" -B "$work/with-tests" -DBUILD_TESTING=ON -DZINTRA_WINDOWS=OFF \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON >"$work/with-tests.log" 2>&1; then
  fail "the configure with the tests on and GoogleTest hidden succeeded"
fi
grep -q 'GoogleTest not found: install libgtest-dev' "$work/with-tests.log" ||
  fail "the failed configure does not name GoogleTest: $(tail -c 600 "$work/with-tests.log")"

# The X11 tests that need no Wine come with the tests on and the Windows half off:
# zintra --root on several monitors among them.
if cmake -S "$src" -B "$work/x11-tests" -DBUILD_TESTING=ON -DZINTRA_WINDOWS=OFF -DZINTRA_SANITIZED_TWIN=OFF \
    >"$work/x11-tests.log" 2>&1; then
  (cd "$work/x11-tests" && ctest -N) >"$work/x11-tests.list" 2>&1
  grep -q -E 'Test +#[0-9]+: multimonitor\.zintra_root$' "$work/x11-tests.list" ||
    fail "without the Windows half multimonitor.zintra_root is not registered: $(grep multimonitor "$work/x11-tests.list")"
else
  fail "the configure with the tests on and the Windows half off failed: $(tail -c 600 "$work/x11-tests.log")"
fi

finish "hack-only configure, build, install --strip and uninstall without GoogleTest, mingw-w64 or Wine"
