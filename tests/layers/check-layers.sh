#!/usr/bin/env bash
# The folders are layers: assets at the bottom, then settings, then engine, then the
# saver session and the presentation room, with the front ends (win32, x11, wayland,
# web) on top; posix holds what the POSIX programs share. A file includes only its own
# folder and the layers below it, and only the front ends name a platform header.
set -u
source "$(dirname "$0")/../shell/test-lib.sh"
cd "${1:-$(dirname "$0")/../..}"
allowed() {
  case $1 in
    assets) echo "assets" ;;
    settings) echo "settings assets" ;;
    engine) echo "engine settings assets" ;;
    present) echo "present engine settings assets" ;;
    session) echo "session engine settings assets" ;;
    posix) echo "posix session engine settings assets" ;;
    win32) echo "win32 session present engine settings assets" ;;
    x11) echo "x11 posix session present engine settings assets" ;;
    wayland) echo "wayland posix session present engine settings assets" ;;
    web) echo "web session present engine settings assets" ;;
  esac
}
for layer in assets settings engine present session posix win32 x11 wayland web; do
  for file in $(find "$layer" -name "*.cpp" -o -name "*.h" | sort); do
    while IFS= read -r included; do
      top=${included%%/*}
      [ "$top" = "$included" ] && continue  # a generated header beside the build, such as the version
      case " $(allowed "$layer") " in
        *" $top "*) ;;
        *) fail "$file includes $included, a folder above or beside its layer" ;;
      esac
    done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
    if [ "$layer" != win32 ] && grep -n -i -E '#include *<(windows|commctrl|mmsystem|shellscalingapi)\.h>' "$file"; then
      fail "$file names a Windows header outside win32/"
    fi
    if [ "$layer" != x11 ] && grep -n -E '#include *<X11/' "$file"; then
      fail "$file names an X11 header outside x11/"
    fi
    if [ "$layer" != wayland ] && grep -n -E '#include *<wayland-|#include *"[^/"]*-client-protocol\.h"' "$file"; then
      fail "$file names a Wayland header outside wayland/"
    fi
    # A front end sees the engine through the contract alone; the Windows heap also
    # implements the scratch heap's interface.
    case $layer in
      assets | settings | engine) ;;
      *)
        while IFS= read -r included; do
          case $included in
            engine/saver.h | engine/screen_layout.h | engine/changed_rect.h) ;;
            engine/scratch_heap.h) [ "$file" = win32/scratch_heap_win32.cpp ] ||
              fail "$file includes $included, which is not the contract" ;;
            *) fail "$file includes $included, which is not the contract" ;;
          esac
        done < <(sed -n 's/^#include "\(engine\/[^"]*\)".*/\1/p' "$file")
        ;;
    esac
  done
done
# Tools, tests and benchmarks name a platform's header only in that platform's files:
# its tests' folder, or a file named for it.
for folder in tools tests benchmarks; do
  for file in $(find "$folder" \( -name "*.cpp" -o -name "*.h" \) -not -path "*/node_modules/*" 2>/dev/null | sort); do
    for platform in win32 x11 wayland; do
      case $platform in
        win32) header='#include *<(windows|commctrl|mmsystem|shellscalingapi)\.h>' ;;
        x11) header='#include *<X11/' ;;
        wayland) header='#include *<wayland-|#include *"[^/"]*-client-protocol\.h"' ;;
      esac
      case $file in
        tests/$platform/* | *_$platform.cpp | *_$platform.h) continue ;;
      esac
      if grep -q -i -E "$header" "$file"; then
        fail "$file names a $platform header outside $platform's files"
      fi
    done
  done
done
finish "every include runs downwards"
