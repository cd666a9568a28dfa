#!/usr/bin/env bash
# zintra at a high DPI: `zintra --root --scale 2` against `--scale 1` (20 pictures of
# every kind, trail, logo) by turns on one 3840x2160 Xvfb, the CPU time of the hack's
# whole process, pinned to a core of its own, the X server on another. Each round
# measures both, the first alternating, and gives one ratio; the row is the median of
# the rounds' ratios with their range (the X server's share is logged). Prints one
# tab-separated row: figure, measured, goal, met. Usage: hack_scale_cpu.sh BUILD_DIR
set -u
build=$(cd "${1:?usage: hack_scale_cpu.sh BUILD_DIR}" && pwd) || exit 2
root=$(cd "$(dirname "$0")/.." && pwd)
window=${ZINTRA_SCALE_SECONDS:-10}  # seconds measured per run
rounds=${ZINTRA_SCALE_ROUNDS:-3}
warmup=${ZINTRA_BENCH_WARMUP:-3}
zintra=${ZINTRA_SCALE_PROGRAM:-$build/x11/zintra}
size=3840x2160
goal=1.0
hz=$(getconf CLK_TCK)
run=("$zintra" --root --count 20 --all-kinds --trail --logo --seed 7)
figure="zintra --root at $size, 20 pictures of every kind, trail, logo: --scale 2 / --scale 1, its whole process"

[ -f "$zintra" ] || { echo "hack_scale_cpu.sh: $zintra is missing; build first" >&2; exit 1; }
source "$root/tests/x11/xvfb.sh"
source "$root/benchmarks/bench_lib.sh"

pick_cores

# run_scale SCALE: one run at that scale, logged, leaving the hack's ticks in $ticks.
run_scale() {
  local scale=$1 result
  result=$(measure_run "zintra --scale $scale" "$xvfb" "${run[@]}" --scale "$scale") || return 1
  set -- $result
  echo "hack_scale_cpu.sh: round $round, scale $scale: zintra $(cores_of "$1") core, X server $(cores_of "$2") core" >&2
  ticks=$1
}
run_two() { run_scale 2; }
run_one() { run_scale 1; }

start_xvfb -screen 0 "${size}x24"
xvfb=${xvfb_pids[-1]}
[ -z "$server_core" ] || taskset -a -p -c "$server_core" "$xvfb" >/dev/null

ratios=() twos=() ones=()
for round in $(seq "$rounds"); do
  measure_pair "$round" run_two run_one ||
    { printf '%s\tfailed to run (see the log)\t<= %sx\tNO\n' "$figure" "$goal"; exit 0; }
  hack2=$first_ticks hack1=$second_ticks
  [ "$hack1" -gt 0 ] || { printf '%s\tscale 1 took no time\t<= %sx\tNO\n' "$figure" "$goal"; exit 0; }
  ratios+=($(awk -v a="$hack2" -v b="$hack1" 'BEGIN { printf "%.4f", a / b }'))
  twos+=("$hack2") ones+=("$hack1")
done
read -r median low high <<<"$(summary "${ratios[@]}")"
read -r two _ <<<"$(summary "${twos[@]}")"
read -r one _ <<<"$(summary "${ones[@]}")"
printf '%s\t%sx (median of %s rounds of %s s, %sx to %sx; %s / %s core)\t<= %sx\t%s\n' \
  "$figure" "$median" "$rounds" "$window" "$low" "$high" "$(cores_of "$two")" "$(cores_of "$one")" "$goal" \
  "$(awk -v m="$median" -v g="$goal" 'BEGIN { print m <= g ? "yes" : "NO" }')"
