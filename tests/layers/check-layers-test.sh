#!/usr/bin/env bash
# The layer check itself: each injected include below must fail it, and a tree of the
# allowed includes must pass.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../shell/test-lib.sh"
make_work_dir

# A tree of one file in each layer, every include one the rule allows.
clean_tree() {
  rm -rf "$work/tree"
  mkdir -p "$work/tree"/{assets,settings,engine,present,session,posix,win32,x11,wayland,web,tools,tests/x11,benchmarks}
  cd "$work/tree" || die "no tree"
  printf '#include "assets/a.h"\n' > settings/s.cpp
  printf '#include "settings/s.h"\n' > engine/e.cpp
  printf '#include "engine/saver.h"\n' > present/p.cpp
  printf '#include "engine/saver.h"\n#include "settings/s.h"\n' > session/s.cpp
  printf '#include "session/s.h"\n' > posix/o.cpp
  printf '#include <windows.h>\n#include "session/s.h"\n#include "present/p.h"\n' > win32/w_win32.cpp
  printf '#include <X11/Xlib.h>\n#include "posix/o.h"\n#include "engine/screen_layout.h"\n' > x11/x_x11.cpp
  printf '#include <wayland-client.h>\n#include "posix/o.h"\n' > wayland/c_wayland.cpp
  printf '#include "session/s.h"\n#include "present/p.h"\n#include "engine/changed_rect.h"\n' > web/m.cpp
  printf '#include <X11/Xlib.h>\n' > tests/x11/check.cpp
  printf '#include <X11/Xlib.h>\n' > benchmarks/present_x11.cpp
  cd - > /dev/null || die "no way back"
}

clean_tree
check "a tree of allowed includes fails the layer check" bash "$here/check-layers.sh" "$work/tree" > "$work/out" 2>&1

# file | line injected | what the check must name
cases=(
  "posix/o.cpp|#include <wayland-client.h>|names a Wayland header outside wayland/"
  "posix/o.cpp|#include <X11/Xlib.h>|names an X11 header outside x11/"
  "web/m.cpp|#include <X11/Xutil.h>|names an X11 header outside x11/"
  "web/m.cpp|#include \"xdg-shell-client-protocol.h\"|names a Wayland header outside wayland/"
  "engine/e.cpp|#include <Windows.h>|names a Windows header outside win32/"
  "x11/x_x11.cpp|#include <mmsystem.h>|names a Windows header outside win32/"
  "web/m.cpp|#include \"posix/o.h\"|a folder above or beside its layer"
  "session/s.cpp|#include \"present/p.h\"|a folder above or beside its layer"
  "engine/e.cpp|#include \"session/s.h\"|a folder above or beside its layer"
  "x11/x_x11.cpp|#include \"engine/canvas.h\"|which is not the contract"
  "win32/w_win32.cpp|#include \"x11/x.h\"|a folder above or beside its layer"
  "tools/t.cpp|#include <X11/Xlib.h>|names a x11 header outside x11's files"
  "benchmarks/b.cpp|#include <wayland-client.h>|names a wayland header outside wayland's files"
  "tests/x11/check.cpp|#include <windows.h>|names a win32 header outside win32's files"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r file line message <<< "$entry"
  clean_tree
  printf '%s\n' "$line" >> "$work/tree/$file"
  if bash "$here/check-layers.sh" "$work/tree" > "$work/out" 2>&1; then
    fail "$file with '$line' passed the layer check"
  elif ! grep -qF -- "$message" "$work/out"; then
    fail "$file with '$line': the check did not say '$message': $(head -c 300 "$work/out")"
  fi
done
finish "a clean tree and ${#cases[@]} injected includes"
