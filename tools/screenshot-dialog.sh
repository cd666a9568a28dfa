#!/usr/bin/env bash
# Regenerates docs/dialog.png: the settings dialog of a built saver under Wine on a
# private virtual display, with nothing stored, so it shows the defaults.
#   tools/screenshot-dialog.sh [BUILD_DIR [OUTPUT_PNG]]
# BUILD_DIR is the top build folder (holding windows/zintra.scr) or the Windows one.
# ZINTRA_DIALOG_DPI (default 96) sets the prefix's LogPixels for the shot, and
# ZINTRA_DIALOG_LOCALE (default en_US.UTF-8) the user interface's language, so
#   ZINTRA_DIALOG_DPI=192 ZINTRA_DIALOG_LOCALE=ja_JP.UTF-8 \
#     bash tools/screenshot-dialog.sh build docs/dialog-192dpi.png
# remakes docs/dialog-192dpi.png.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
output=${2:-$root/docs/dialog.png}
saver=$build/windows/zintra.scr
[ -f "$saver" ] || saver=$build/zintra.scr
[ -f "$saver" ] || { echo "no zintra.scr under $build" >&2; exit 1; }

export WINEPREFIX=$build/screenshot-wineprefix ZINTRA_WINE_STATE=$build/screenshot-wine-state
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

export DISPLAY=:$(bash "$here/free-display.sh")

saver_pid=
cleanup() {
  [ -n "$saver_pid" ] && kill "$saver_pid" 2>/dev/null || true
  bash "$root/tests/wine/wine-env.sh" cleanup
}
trap cleanup EXIT INT TERM
# The same prefix set-up as the tests: the dialog font mapped, Wine's own captions.
bash "$root/tests/wine/wine-env.sh" setup >/dev/null
wine reg delete 'HKCU\Software\Quorvane\ScreenSaver\Zintra' /f >/dev/null 2>&1 || true
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "${ZINTRA_DIALOG_DPI:-96}" /f \
  </dev/null >/dev/null 2>&1

LC_ALL=${ZINTRA_DIALOG_LOCALE:-en_US.UTF-8} wine "$saver" /c </dev/null >/dev/null 2>&1 &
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
