#!/usr/bin/env bash
# The whole-process check: CPU time that the saver costs under Wine on a virtual X display
# (its own process, the wineserver and the X server), against the present-only saver,
# the two run by turns on one display: at 1920x1080, with the display asleep, at
# 3840x2160, and at 3840x2160 with 192 dots an inch (each canvas pixel a 2x2 block),
# that last one also set against 1920x1080 per device pixel; and zintra, the X11 hack,
# on Xvfb against the present-only X11 program. Prints one tab-separated row per figure:
# figure, measured, goal, met. Usage: process_cpu.sh BUILD_DIR
set -u
build=$(cd "${1:?usage: process_cpu.sh BUILD_DIR}" && pwd) || exit 2  # Wine takes only an absolute prefix
root=$(cd "$(dirname "$0")/.." && pwd)
window=${ZINTRA_BENCH_SECONDS:-10}  # seconds measured per run
rounds=${ZINTRA_BENCH_ROUNDS:-2}    # saver, baseline, saver, baseline...
warmup=${ZINTRA_BENCH_WARMUP:-3}    # seconds from start to the first sample
saver=$build/windows/zintra.scr
baseline=$build/windows/benchmarks/present_only.exe
display_off=$build/windows/benchmarks/display_off.exe  # the saver, told the display sleeps
wine_env=$root/tests/wine/wine-env.sh
export WINEPREFIX=$build/bench-wineprefix ZINTRA_WINE_STATE=$build/bench-wine-state
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" ZINTRA_WINE_DISPLAY=auto
settings_key='HKCU\Software\Quorvane\ScreenSaver\Zintra'
all_kinds=8191  # the twelve kinds and "all"
dpi_key='HKCU\Control Panel\Desktop'
retried=$ZINTRA_WINE_STATE/retried  # the programs of this scenario that were started again
hz=$(getconf CLK_TCK)

for program in "$saver" "$baseline" "$display_off" "$build/x11/zintra" "$build/benchmarks/present_only_x11"; do
  [ -f "$program" ] || { echo "process_cpu.sh: $program is missing; build first" >&2; exit 1; }
done
# Two checks on one build would share the prefix, and one's cleanup would end the
# other's programs. The servers that outlive a command are started without the lock.
mkdir -p "$ZINTRA_WINE_STATE"
exec 9>"$ZINTRA_WINE_STATE/lock"
flock -n 9 || { echo "process_cpu.sh: another check runs on $build" >&2; exit 1; }
# The X11 check's server comes from the tests' Xvfb helper, which also stops it.
source "$root/tests/x11/xvfb.sh"
trap 'stop_xvfbs; stop_wine' EXIT INT TERM

source "$root/benchmarks/cpu_ticks.sh"


# Stops the scenario's wineserver and Xvfb and waits until both are gone, so that the
# next scenario neither meets them nor has their last work counted.
stop_wine() {
  local server pid
  server=$(wineserver_pid) || server=""
  pid=$(cat "$ZINTRA_WINE_STATE/xvfb.pid" 2>/dev/null) || pid=""
  bash "$wine_env" cleanup >/dev/null 2>&1
  for pid in $server $pid; do
    for _ in $(seq 100); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
  done
}

# Runs one program full screen and prints the ticks it, the wineserver and the X server
# spent during the measured window. A program that ends before that is started once
# more; its exit code and the time it ran are logged, and the retry is noted in
# $retried for the row.
measure() {
  local program=$1 pid server attempt started status
  for attempt in 1 2; do
    started=$SECONDS
    wine "$program" /s </dev/null >/dev/null 2>&1 9>&- &
    pid=$!
    sleep "$warmup"
    kill -0 "$pid" 2>/dev/null && break
    wait "$pid"
    status=$?
    echo "process_cpu.sh: $(basename "$program") ended before it was measured, with exit code $status," \
      "within $((SECONDS - started)) s (attempt $attempt of 2)" >&2
    [ "$attempt" = 2 ] && return 1
    echo "$(basename "$program")" >>"$retried"
  done
  server=$(wineserver_pid) || { echo "process_cpu.sh: no wineserver for $WINEPREFIX" >&2; kill "$pid"; return 1; }
  local -a before after
  before=($(cpu_ticks "$pid") $(cpu_ticks "$server") $(cpu_ticks "$xvfb"))
  sleep "$window"
  after=($(cpu_ticks "$pid") $(cpu_ticks "$server") $(cpu_ticks "$xvfb"))
  if ! kill "$pid" 2>/dev/null; then
    wait "$pid"
    status=$?
    echo "process_cpu.sh: $(basename "$program") ended while it was measured, with exit code $status" >&2
    return 1
  fi
  wait "$pid" 2>/dev/null
  sleep 1
  local program_ticks=$((after[0] - before[0])) server_ticks=$((after[1] - before[1])) x_ticks=$((after[2] - before[2]))
  echo "process_cpu.sh: $(basename "$program"): its process $program_ticks, wineserver $server_ticks, X server $x_ticks ticks of 1/$hz s" >&2
  echo $((program_ticks + server_ticks + x_ticks))
}

# scenario SIZE DPI PROGRAM PICTURES TRAIL LOGO GOAL DESCRIPTION: PROGRAM (the saver, or
# the saver told the display sleeps) and the present-only saver by turns on a display of
# SIZE with the prefix's LogPixels at DPI. Leaves the sums in saver_sum and baseline_sum
# (empty when a run failed).
scenario() {
  local size=$1 dpi=$2 program=$3 pictures=$4 trail=$5 logo=$6 goal=$7 description=$8
  local figure="whole process under Wine on Xvfb, $size, $description: saver / present-only"
  saver_sum="" baseline_sum=""
  : >"$retried"
  export ZINTRA_SCREEN_SIZE=$size
  if ! bash "$wine_env" setup >/dev/null 9>&-; then
    printf '%s\tno display or prefix\t<= %sx\tNO\n' "$figure" "$goal"
    return
  fi
  export DISPLAY=$(cat "$ZINTRA_WINE_STATE/display")
  xvfb=$(cat "$ZINTRA_WINE_STATE/xvfb.pid")
  wine reg add "$settings_key" /v ObjNum /t REG_DWORD /d "$pictures" /f >/dev/null 2>&1
  wine reg add "$settings_key" /v ObjType /t REG_DWORD /d "$all_kinds" /f >/dev/null 2>&1
  wine reg add "$settings_key" /v Mirage /t REG_DWORD /d "$trail" /f >/dev/null 2>&1
  wine reg add "$settings_key" /v DispZintraLogo /t REG_DWORD /d "$logo" /f >/dev/null 2>&1
  # Each program reads the DPI when it starts; without the value Wine takes 96.
  if [ "$dpi" = 96 ]; then
    wine reg delete "$dpi_key" /v LogPixels /f >/dev/null 2>&1
  else
    wine reg add "$dpi_key" /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
  fi
  local saver_ticks=0 baseline_ticks=0 ticks round failed=0
  for round in $(seq "$rounds"); do
    echo "process_cpu.sh: $size at $dpi dpi, $(basename "$program"), round $round of $rounds" >&2
    ticks=$(measure "$program") || failed=1
    saver_ticks=$((saver_ticks + ${ticks:-0}))
    ticks=$(measure "$baseline") || failed=1
    baseline_ticks=$((baseline_ticks + ${ticks:-0}))
  done
  [ "$dpi" = 96 ] || wine reg delete "$dpi_key" /v LogPixels /f >/dev/null 2>&1
  stop_wine
  if [ "$failed" = 1 ] || [ "$baseline_ticks" -eq 0 ]; then
    printf '%s\tfailed to run (see the log)\t<= %sx\tNO\n' "$figure" "$goal"
    return
  fi
  saver_sum=$saver_ticks baseline_sum=$baseline_ticks
  local note=""
  [ -s "$retried" ] && note="; $(wc -l <"$retried") start(s) retried, see the log"
  ratio_row "$figure" "$saver_ticks" "$baseline_ticks" "$goal" "$note"
}

# ratio_row FIGURE SAVER_TICKS BASELINE_TICKS GOAL [NOTE], with a digit more for a goal
# under 0.1
ratio_row() {
  awk -v s="$2" -v b="$3" -v hz="$hz" -v seconds=$((window * rounds)) -v goal="$4" -v figure="$1" \
    -v note="${5:-}" 'BEGIN {
      ratio = s / b; digits = goal < 0.1 ? 3 : 2
      printf "%s\t%." digits "fx (%." digits "f / %." digits "f core%s)\t<= %sx\t%s\n", figure, ratio,
        s / hz / seconds, b / hz / seconds, note, goal, ratio <= goal ? "yes" : "NO"
    }'
}

# zintra, the X11 hack, on the root window of its own Xvfb against the present-only X11
# program (zintra's window and presentation handing over the whole frame every 16 ms):
# CPU of the program and the X server. x11_scenario SIZE PICTURES TRAIL GOAL DESCRIPTION
x11_measure() {
  local pid
  "$@" </dev/null >/dev/null 2>&1 &
  pid=$!
  sleep "$warmup"
  kill -0 "$pid" 2>/dev/null || { echo "process_cpu.sh: $(basename "$1") ended before it was measured" >&2; return 1; }
  local -a before after
  before=($(cpu_ticks "$pid") $(cpu_ticks "$xvfb"))
  sleep "$window"
  after=($(cpu_ticks "$pid") $(cpu_ticks "$xvfb"))
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  local program_ticks=$((after[0] - before[0])) x_ticks=$((after[1] - before[1]))
  echo "process_cpu.sh: $(basename "$1"): its process $program_ticks, X server $x_ticks ticks of 1/$hz s" >&2
  echo $((program_ticks + x_ticks))
}
x11_scenario() {
  local size=$1 pictures=$2 trail=$3 goal=$4 description=$5
  local figure="zintra, whole process on Xvfb, $size, $description: zintra / present-only"
  local zintra=$build/x11/zintra baseline=$build/benchmarks/present_only_x11 trail_option=--no-trail
  [ "$trail" = 1 ] && trail_option=--trail
  start_xvfb -screen 0 "${size}x24"
  xvfb=${xvfb_pids[-1]}
  local saver_ticks=0 baseline_ticks=0 ticks failed=0
  for round in $(seq "$rounds"); do
    echo "process_cpu.sh: zintra $size round $round of $rounds" >&2
    ticks=$(x11_measure "$zintra" --root --count "$pictures" --all-kinds "$trail_option") || failed=1
    saver_ticks=$((saver_ticks + ${ticks:-0}))
    ticks=$(x11_measure "$baseline") || failed=1
    baseline_ticks=$((baseline_ticks + ${ticks:-0}))
  done
  kill "$xvfb" 2>/dev/null
  wait "$xvfb" 2>/dev/null
  if [ "$failed" = 1 ] || [ "$baseline_ticks" -eq 0 ]; then
    printf '%s\tfailed to run\t<= %sx\tNO\n' "$figure" "$goal"
    return
  fi
  ratio_row "$figure" "$saver_ticks" "$baseline_ticks" "$goal"
}

# per_pixel_row FIGURE GOAL SAVER BASELINE SIZE SAVER BASELINE SIZE: the first run's
# saver / present-only ratio over the second's. The present-only saver sends every
# device pixel and each ratio is taken against it by turns on one display, so the
# quotient compares the saver's cost per device pixel with the machine's load cancelled.
# The present-only saver's cost grows more slowly than its pixel count, which makes the
# quotient the stricter of this and the saver's own cores per megapixel, printed beside.
per_pixel_row() {
  local figure=$1 goal=$2
  if [ -z "$3" ] || [ -z "$6" ] || [ "$6" -eq 0 ]; then
    printf '%s\tfailed to run\t<= %sx\tNO\n' "$figure" "$goal"
    return
  fi
  awk -v s1="$3" -v b1="$4" -v size1="$5" -v s2="$6" -v b2="$7" -v size2="$8" -v hz="$hz" \
    -v seconds=$((window * rounds)) -v goal="$goal" -v figure="$figure" 'BEGIN {
      split(size1, d1, "x"); split(size2, d2, "x")
      r1 = s1 / b1; r2 = s2 / b2; quotient = r1 / r2
      printf "%s\t%.2fx (%.2fx / %.2fx; the saver %.3f / %.3f core per megapixel)\t<= %sx\t%s\n", figure, quotient,
        r1, r2, s1 / hz / seconds / (d1[1] * d1[2] / 1e6), s2 / hz / seconds / (d2[1] * d2[2] / 1e6), goal,
        quotient <= goal ? "yes" : "NO"
    }'
}

scenario 1920x1080 96 "$saver" 20 1 1 0.5 "20 pictures, trail, logo"
full_hd_saver=$saver_sum full_hd_baseline=$baseline_sum
scenario 1920x1080 96 "$display_off" 20 1 1 0.02 "20 pictures, trail, logo, display off"
scenario 3840x2160 96 "$saver" 1 0 1 0.2 "1 picture, no trail, logo"
scenario 3840x2160 192 "$saver" 20 1 1 0.5 "200 % (2x2 blocks), 20 pictures, trail, logo"
per_pixel_row "whole process under Wine on Xvfb, 20 pictures, trail, logo, per device pixel: 3840x2160 at 200 % / 1920x1080 at 100 %, each saver / present-only" \
  1.0 "$saver_sum" "$baseline_sum" 3840x2160 "$full_hd_saver" "$full_hd_baseline" 1920x1080
x11_scenario 1920x1080 20 1 0.5 "20 pictures, trail, logo"
