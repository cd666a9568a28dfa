#!/usr/bin/env bash
# Regenerates docs/dialog.png: the settings dialog of a built saver under Wine on a
# private virtual display, with nothing stored, so it shows the defaults.
#   tools/screenshot-dialog.sh [BUILD_DIR [OUTPUT_PNG]]
# BUILD_DIR is the top build folder (holding windows/zintra.scr) or the Windows one.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
output=${2:-$root/docs/dialog.png}
saver=$build/windows/zintra.scr
[ -f "$saver" ] || saver=$build/zintra.scr
[ -f "$saver" ] || { echo "no zintra.scr under $build" >&2; exit 1; }

export WINEPREFIX=$build/screenshot-wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

display=
for number in $(seq 70 99); do
  if [ ! -e "/tmp/.X11-unix/X$number" ] && [ ! -e "/tmp/.X$number-lock" ]; then
    display=$number
    break
  fi
done
[ -n "$display" ] || { echo "no free X display" >&2; exit 1; }
export DISPLAY=:$display

xvfb_pid=
saver_pid=
cleanup() {
  [ -n "$saver_pid" ] && kill "$saver_pid" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT INT TERM

Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp </dev/null >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  xdotool getdisplaygeometry >/dev/null 2>&1 && break
  sleep 0.1
done

if [ ! -f "$WINEPREFIX/.zintra-screenshot-ready" ]; then
  wineboot -i </dev/null >/dev/null 2>&1
  # The dialog font maps to an installed Japanese one; with no window manager on the
  # display, Wine draws the caption itself.
  wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'ＭＳ Ｐゴシック' /t REG_SZ /d IPAPGothic /f >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
  wineserver -w
  touch "$WINEPREFIX/.zintra-screenshot-ready"
fi
wine reg delete 'HKCU\Software\Quorvane\ScreenSaver\Zintra' /f >/dev/null 2>&1 || true

wine "$saver" /c </dev/null >/dev/null 2>&1 &
saver_pid=$!
window=
for _ in $(seq 100); do
  window=$(xdotool search --name '^Zintra ScreenSaver$' 2>/dev/null | head -n 1)
  if [ -n "$window" ]; then break; fi
  sleep 0.2
done
[ -n "$window" ] || { echo "the dialog did not appear" >&2; exit 1; }
sleep 1  # let it paint
mkdir -p "$(dirname "$output")"
import -window "$window" "$output"
echo "wrote $output"
