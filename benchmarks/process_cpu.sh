#!/usr/bin/env bash
# The whole-process check: CPU time that the saver costs under Wine on a virtual X display
# (its own process, the wineserver and the X server), against the present-only saver,
# the two run by turns on one display; and zintra, the X11 hack, on Xvfb against the
# present-only X11 program. Prints one tab-separated row per scenario:
# figure, measured, goal, met. Usage: process_cpu.sh BUILD_DIR
set -u
build=${1:?usage: process_cpu.sh BUILD_DIR}
root=$(cd "$(dirname "$0")/.." && pwd)
window=${ZINTRA_BENCH_SECONDS:-10}  # seconds measured per run
rounds=${ZINTRA_BENCH_ROUNDS:-2}    # saver, baseline, saver, baseline...
warmup=${ZINTRA_BENCH_WARMUP:-3}    # seconds from start to the first sample
saver=$build/windows/zintra.scr
baseline=$build/windows/benchmarks/present_only.exe
wine_env=$root/tests/wine/wine-env.sh
export WINEPREFIX=$build/bench-wineprefix ZINTRA_WINE_STATE=$build/bench-wine-state
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
settings_key='HKCU\Software\Quorvane\ScreenSaver\Zintra'
all_kinds=8191  # the twelve kinds and "all"
hz=$(getconf CLK_TCK)

for program in "$saver" "$baseline" "$build/x11/zintra" "$build/benchmarks/present_only_x11"; do
  [ -f "$program" ] || { echo "process_cpu.sh: $program is missing; build first" >&2; exit 1; }
done
# The X11 check's server comes from the tests' Xvfb helper, which also stops it.
source "$root/tests/x11/xvfb.sh"
trap 'stop_xvfbs; bash "$wine_env" cleanup >/dev/null 2>&1' EXIT INT TERM

# User plus system clock ticks of the given processes, whole processes with every thread.
cpu_ticks() {
  local total=0 pid ticks
  for pid in "$@"; do
    ticks=$(awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$pid/stat" 2>/dev/null) || continue
    total=$((total + ticks))
  done
  echo "$total"
}

# The wineserver of this prefix (other prefixes may have their own).
wineserver_pid() {
  local dir
  for dir in /proc/[0-9]*; do
    case "$(cat "$dir/comm" 2>/dev/null)" in wineserver*) ;; *) continue ;; esac
    tr '\0' '\n' 2>/dev/null <"$dir/environ" | grep -qxF "WINEPREFIX=$WINEPREFIX" && { echo "${dir#/proc/}"; return 0; }
  done
  return 1
}

# Runs one program full screen and prints the ticks it, the wineserver and the X server
# spent during the measured window.
measure() {
  local program=$1 pid server
  wine "$program" /s </dev/null >/dev/null 2>&1 &
  pid=$!
  sleep "$warmup"
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "process_cpu.sh: $(basename "$program") ended before it was measured" >&2
    return 1
  fi
  server=$(wineserver_pid) || { echo "process_cpu.sh: no wineserver for $WINEPREFIX" >&2; return 1; }
  local -a before after
  before=($(cpu_ticks "$pid") $(cpu_ticks "$server") $(cpu_ticks "$xvfb"))
  sleep "$window"
  after=($(cpu_ticks "$pid") $(cpu_ticks "$server") $(cpu_ticks "$xvfb"))
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  sleep 1
  local program_ticks=$((after[0] - before[0])) server_ticks=$((after[1] - before[1])) x_ticks=$((after[2] - before[2]))
  echo "process_cpu.sh: $(basename "$program"): its process $program_ticks, wineserver $server_ticks, X server $x_ticks ticks of 1/$hz s" >&2
  echo $((program_ticks + server_ticks + x_ticks))
}

# scenario SIZE PICTURES TRAIL LOGO GOAL DESCRIPTION
scenario() {
  local size=$1 pictures=$2 trail=$3 logo=$4 goal=$5 description=$6
  local figure="whole process under Wine on Xvfb, $size, $description: saver / present-only"
  export DISPLAY=":$(bash "$root/tools/free-display.sh" 140)" ZINTRA_SCREEN_SIZE=$size
  if ! bash "$wine_env" setup >/dev/null; then
    printf '%s\tno display or prefix\t<= %sx\tNO\n' "$figure" "$goal"
    return
  fi
  xvfb=$(cat "$ZINTRA_WINE_STATE/xvfb.pid")
  wine reg add "$settings_key" /v ObjNum /t REG_DWORD /d "$pictures" /f >/dev/null 2>&1
  wine reg add "$settings_key" /v ObjType /t REG_DWORD /d "$all_kinds" /f >/dev/null 2>&1
  wine reg add "$settings_key" /v Mirage /t REG_DWORD /d "$trail" /f >/dev/null 2>&1
  wine reg add "$settings_key" /v DispZintraLogo /t REG_DWORD /d "$logo" /f >/dev/null 2>&1
  local saver_ticks=0 baseline_ticks=0 ticks round failed=0
  for round in $(seq "$rounds"); do
    echo "process_cpu.sh: $size round $round of $rounds" >&2
    ticks=$(measure "$saver") || failed=1
    saver_ticks=$((saver_ticks + ${ticks:-0}))
    ticks=$(measure "$baseline") || failed=1
    baseline_ticks=$((baseline_ticks + ${ticks:-0}))
  done
  bash "$wine_env" cleanup >/dev/null 2>&1
  if [ "$failed" = 1 ] || [ "$baseline_ticks" -eq 0 ]; then
    printf '%s\tfailed to run\t<= %sx\tNO\n' "$figure" "$goal"
    return
  fi
  ratio_row "$figure" "$saver_ticks" "$baseline_ticks" "$goal"
}

# ratio_row FIGURE SAVER_TICKS BASELINE_TICKS GOAL
ratio_row() {
  awk -v s="$2" -v b="$3" -v hz="$hz" -v seconds=$((window * rounds)) -v goal="$4" -v figure="$1" 'BEGIN {
      ratio = s / b
      printf "%s\t%.2fx (%.2f / %.2f core)\t<= %sx\t%s\n", figure, ratio, s / hz / seconds, b / hz / seconds,
        goal, ratio <= goal ? "yes" : "NO"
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

scenario 1920x1080 20 1 1 0.5 "20 pictures, trail, logo"
scenario 3840x2160 1 0 1 0.2 "1 picture, no trail, logo"
x11_scenario 1920x1080 20 1 0.5 "20 pictures, trail, logo"
