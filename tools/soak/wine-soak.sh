#!/usr/bin/env bash
# Runs the real saver full screen under Wine on a virtual display (default 1920x1080) for
# a while (default 600 s) with 20 pictures, every kind and the trail, samples its resident
# memory, then closes it with a key and checks that it ends with exit code 0.
# Usage: tools/soak/wine-soak.sh [SECONDS] [WIDTHxHEIGHT] [ALLOWED_DRIFT_KB]
# (the allowed drift, 1024 by default, is for 1080p; past a few thousand pixels a side
# Wine's own blit buffers come and go by the hundred megabytes)
# (builds first; uses a Wine prefix of its own). GDI and USER object counts are not
# sampled: Wine's GetGuiResources is a stub that answers 0.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${ZINTRA_BUILD_DIR:-$root/build}
seconds=${1:-600}
screen=${2:-1920x1080}
allowed=${3:-1024}
bash "$root/tools/install-deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target windows >/dev/null

# A prefix and display of its own, so a test run beside it keeps its registry and focus.
export WINEPREFIX=$build/soak-prefix ZINTRA_WINE_STATE=$build/soak-state ZINTRA_SCREEN_SIZE=$screen
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export DISPLAY=:$(bash "$root/tools/free-display.sh" 120)
trap 'bash "$root/tests/wine/wine-env.sh" cleanup' EXIT INT TERM
bash "$root/tests/wine/wine-env.sh" setup >/dev/null
key='HKCU\Software\Quorvane\ScreenSaver\Zintra'
for value in ObjNum=20 ObjType=8191 Mirage=1 DispZintraLogo=1; do
  wine reg add "$key" /v "${value%%=*}" /t REG_DWORD /d "${value#*=}" /f </dev/null >/dev/null 2>&1
done

rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }
wine "$build/windows/zintra.scr" /s </dev/null >/dev/null 2>&1 &
saver=$!
sleep 10  # past creation and the first frames
start=$(rss_kb "$saver")
low=$start high=$start
echo "pid $saver ($(tr '\0' ' ' <"/proc/$saver/cmdline")): VmRSS ${start} kB after 10 s"
for ((elapsed = 10; elapsed < seconds; elapsed += 10)); do
  sleep 10
  kill -0 "$saver" 2>/dev/null || { echo "FAIL: the saver ended by itself after ${elapsed} s" >&2; exit 1; }
  now=$(rss_kb "$saver")
  ((now < low)) && low=$now
  ((now > high)) && high=$now
  ((elapsed % 60 == 0)) && echo "  ${elapsed} s: VmRSS ${now} kB"
done
end=$(rss_kb "$saver")
shot=$build/screenshots/wine-soak.png
mkdir -p "$(dirname "$shot")"
import -window root "$shot" 2>/dev/null || shot="(none: the screen is too large for import)"
xdotool key space
status=0
timeout 20 tail --pid="$saver" -f /dev/null || { echo "FAIL: no exit within 20 s of the key" >&2; exit 1; }
wait "$saver" || status=$?
echo "VmRSS start ${start} kB, end ${end} kB, lowest ${low} kB, highest ${high} kB; exit code ${status}; last frame ${shot}"
drift=$((high - low))
[ "$status" -eq 0 ] || { echo "FAIL: exit code $status" >&2; exit 1; }
[ "$drift" -le "$allowed" ] || { echo "FAIL: memory moved by ${drift} kB" >&2; exit 1; }
echo "ok   ${seconds} s under Wine at ${screen}, memory within ${drift} kB"
