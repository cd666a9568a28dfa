#!/usr/bin/env bash
# The whole-process check on two monitors: the saver full screen under Wine on Xorg's
# dummy driver with two 1920x1080 monitors side by side (a saver on each, 20 pictures,
# trail, logo) against the present-only saver over the same 3840x1080 virtual screen,
# by turns; CPU of the program's process, the wineserver and the X server. The same on
# one 1920x1080 monitor of the same server first: two monitors may cost no more per
# device pixel than one, so the goal is the one-monitor ratio (with this machine's
# noise of about 15 % allowed). Prints one tab-separated row: figure, measured, goal, met.
# Usage: two_monitors_cpu.sh BUILD_DIR
set -u
build=$(cd "${1:?usage: two_monitors_cpu.sh BUILD_DIR}" && pwd) || exit 2
root=$(cd "$(dirname "$0")/.." && pwd)
here=$root/tests/multimonitor
window=${ZINTRA_BENCH_SECONDS:-10}
rounds=${ZINTRA_BENCH_ROUNDS:-2}
warmup=${ZINTRA_BENCH_WARMUP:-3}
saver=$build/windows/zintra.scr
baseline=$build/windows/benchmarks/present_only.exe
one=1920x1080+0+0
two=1920x1080+0+0,1920x1080+1920+0
figure="whole process under Wine on Xorg's dummy driver, 2 x 1920x1080, 20 pictures each, trail, logo: saver / present-only"
hz=$(getconf CLK_TCK)
export WINEPREFIX=$build/bench-multimonitor-prefix
# The tests' library owns the exit: the dummy Xorg and the Wine session each add their
# stop to its cleanup list, and the session keeps its state in $work.
source "$root/tests/shell/test-lib.sh"
make_work_dir
# shellcheck source=../tests/multimonitor/xorg-dummy.sh
source "$here/xorg-dummy.sh"
# shellcheck source=../tests/multimonitor/wine-session.sh
source "$here/wine-session.sh"
source "$root/benchmarks/cpu_ticks.sh"

no_row() {
  printf '%s\t%s\t<= the one-monitor ratio\tNO\n' "$figure" "$1"
  exit 0
}
start_xorg_dummy >&2 || no_row "no dummy Xorg"

# Each layout gets a Wine session started after it, as Wine keeps the monitors its
# desktop process began with.
use_layout() {
  end_wine_session
  apply_layout "$1" >&2 || return 1
  start_wine_session || return 1
  local key='HKCU\Software\Quorvane\ScreenSaver\Zintra' value
  for value in ObjNum=20 ObjType=8191 Mirage=1 DispZintraLogo=1; do
    run_windows reg add "$key" /v "${value%%=*}" /t REG_DWORD /d "${value#*=}" /f
  done
  xdotool mousemove $((layout_shift_x + 100)) $((layout_shift_y + 100))
}


measure() {
  local program=$1 pid server
  wine "$program" /s </dev/null >/dev/null 2>&1 &
  pid=$!
  sleep "$warmup"
  kill -0 "$pid" 2>/dev/null || { echo "two_monitors_cpu.sh: $(basename "$program") ended early" >&2; return 1; }
  server=$(wineserver_pid) || return 1
  local -a before after
  before=($(cpu_ticks "$pid") $(cpu_ticks "$server") $(cpu_ticks "$xorg_dummy_pid"))
  sleep "$window"
  after=($(cpu_ticks "$pid") $(cpu_ticks "$server") $(cpu_ticks "$xorg_dummy_pid"))
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  sleep 1
  echo "two_monitors_cpu.sh: $(basename "$program"): its process $((after[0] - before[0])), wineserver" \
    "$((after[1] - before[1])), X server $((after[2] - before[2])) ticks of 1/$hz s" >&2
  echo $((after[0] - before[0] + after[1] - before[1] + after[2] - before[2]))
}

# The saver's and the baseline's ticks by turns on a layout, into saver_ticks and
# baseline_ticks (in this shell: the layout helpers keep what they made in variables).
measure_layout() {
  local ticks round
  saver_ticks=0 baseline_ticks=0
  use_layout "$1" || return 1
  for round in $(seq "$rounds"); do
    echo "two_monitors_cpu.sh: $1 round $round of $rounds" >&2
    ticks=$(measure "$saver") || return 1
    saver_ticks=$((saver_ticks + ticks))
    ticks=$(measure "$baseline") || return 1
    baseline_ticks=$((baseline_ticks + ticks))
  done
  [ "$baseline_ticks" -gt 0 ]
}

measure_layout "$one" || no_row "failed to run on one monitor"
one_saver=$saver_ticks one_baseline=$baseline_ticks
measure_layout "$two" || no_row "failed to run on two monitors"
two_saver=$saver_ticks two_baseline=$baseline_ticks
awk -v s2="$two_saver" -v b2="$two_baseline" -v s1="$one_saver" -v b1="$one_baseline" -v hz="$hz" \
  -v seconds=$((window * rounds)) -v figure="$figure" 'BEGIN {
    two = s2 / b2; one = s1 / b1
    printf "%s\t%.2fx (%.2f / %.2f core); one monitor %.2fx\t<= %.2fx (one monitor, +15 %% noise)\t%s\n", figure,
      two, s2 / hz / seconds, b2 / hz / seconds, one, one * 1.15, two <= one * 1.15 ? "yes" : "NO"
  }'
