#!/usr/bin/env bash
# zintra-wayland on headless sway against zintra --root on Xvfb, both at 1920x1080 with
# 20 pictures of every kind, trail and logo, by turns: the CPU time of the client and of
# its display server (sway's pixman renderer, or Xvfb) during a window, the client and
# the server each pinned to a core of its own. Every round measures both, the first of
# them alternating, and gives one ratio; the row is the median of the rounds' ratios with
# their range. Prints one tab-separated row: figure, measured, goal, met.
# Usage: wayland_cpu.sh BUILD_DIR
set -u
build=$(cd "${1:?usage: wayland_cpu.sh BUILD_DIR}" && pwd) || exit 2
root=$(cd "$(dirname "$0")/.." && pwd)
window=${ZINTRA_WAYLAND_BENCH_SECONDS:-10}  # seconds measured per run
rounds=${ZINTRA_WAYLAND_BENCH_ROUNDS:-4}    # each round: both programs
warmup=${ZINTRA_BENCH_WARMUP:-3}            # seconds from start to the first sample
size=1920x1080
goal=1.2
hz=$(getconf CLK_TCK)
settings=(--count 20 --all-kinds --trail --logo)
figure="zintra-wayland + headless sway (pixman) / zintra --root + Xvfb, 20 pictures of every kind, trail, logo, whole processes, $size"
for program in "$build/wayland/zintra-wayland" "$build/x11/zintra"; do
  [ -x "$program" ] || { echo "wayland_cpu.sh: $program is missing; build first" >&2; exit 1; }
done
command -v sway >/dev/null || { printf '%s\tsway is missing\t<= %sx\tNO\n' "$figure" "$goal"; exit 0; }

source "$root/tests/x11/xvfb.sh"
source "$root/benchmarks/bench_lib.sh"
source "$root/tests/wayland/compositor-lib.sh"

# The last two cores this script may run on: the servers' and the clients'.
pick_cores

make_work_dir
start_xvfb -screen 0 "${size}x24"
xvfb=${xvfb_pids[-1]}
start_sway "$work/sway" 1 "output HEADLESS-1 mode $size position 0 0"
wait_compositor "$work/sway"
sway_pid=$(cat "$work/sway/compositor.pid")
if [ -n "$server_core" ]; then
  taskset -a -p -c "$server_core" "$xvfb" >/dev/null
  taskset -a -p -c "$server_core" "$sway_pid" >/dev/null
fi

wayland_env=(env XDG_RUNTIME_DIR="$work/sway/run" WAYLAND_DISPLAY="$(cat "$work/sway/socket")")
run_wayland() { measured zintra-wayland "$sway_pid" "${wayland_env[@]}" "$build/wayland/zintra-wayland" "${settings[@]}"; }
run_x11() { measured zintra "$xvfb" "$build/x11/zintra" --root "${settings[@]}"; }

echo "wayland_cpu.sh: servers on core ${server_core:-any}, clients on core ${client_core:-any};" \
  "load: $(cut -d' ' -f1-3 /proc/loadavg)" >&2
ratios=() failed=0
for round in $(seq "$rounds"); do
  measure_pair "$round" run_wayland run_x11 || { failed=1; break; }
  w=$first_ticks x=$second_ticks
  [ "$x" -gt 0 ] || { echo "wayland_cpu.sh: zintra took no time" >&2; failed=1; break; }
  ratios+=($(awk -v w="$w" -v x="$x" 'BEGIN { printf "%.4f", w / x }'))
  echo "wayland_cpu.sh: round $round: zintra-wayland / zintra ${ratios[-1]}" >&2
done
if [ "$failed" = 1 ]; then
  printf '%s\tfailed to run (see the log)\t<= %sx\tNO\n' "$figure" "$goal"
  exit 0
fi
read -r median low high <<<"$(summary "${ratios[@]}")"
pinned="servers and clients on cores of their own"
[ -n "$server_core" ] || pinned="unpinned"
printf '%s\t%sx (median of %s rounds of %s s, %sx to %sx; %s)\t<= %sx\t%s\n' "$figure" "$median" "$rounds" \
  "$window" "$low" "$high" "$pinned" "$goal" "$(awk -v m="$median" -v g="$goal" 'BEGIN { print m <= g ? "yes" : "NO" }')"
