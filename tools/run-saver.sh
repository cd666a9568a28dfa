#!/usr/bin/env bash
# Builds the saver and runs it full screen under Wine on the current display; with no
# display, runs it on a virtual one, saves a screenshot and prints its path.
# Extra arguments replace "/s" (for example "/c" for the settings dialog).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZINTRA_BUILD_DIR:-$root/build}
bash "$root/tools/install-deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target windows

export WINEPREFIX=$build/wineprefix ZINTRA_WINE_STATE=$build/wine-run-state
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
arguments=("$@")
[ ${#arguments[@]} -gt 0 ] || arguments=(/s)

if [ -n "${DISPLAY:-}" ] && xdotool getdisplaygeometry >/dev/null 2>&1; then
  bash "$root/tests/wine/wine-env.sh" setup >/dev/null
  exec wine "$build/windows/zintra.scr" "${arguments[@]}"
fi

export DISPLAY=:$(bash "$root/tools/free-display.sh" 89)
# The virtual display and Wine go away however this ends.
trap 'bash "$root/tests/wine/wine-env.sh" cleanup' EXIT INT TERM
bash "$root/tests/wine/wine-env.sh" setup >/dev/null
wine "$build/windows/zintra.scr" "${arguments[@]}" </dev/null >/dev/null 2>&1 &
sleep "${ZINTRA_SCREENSHOT_DELAY:-4}"
mkdir -p "$build/screenshots"
shot=$build/screenshots/saver.png
import -window root "$shot"
echo "$shot"
