#!/usr/bin/env bash
# zintra next to the hacks Debian ships: `zintra --root` (20 pictures of every kind,
# trail, logo) against `galaxy --root` (xscreensaver-data), by turns on one 1920x1080
# Xvfb, adding up the CPU time of the hack and of the X server, each pinned to a core of
# its own. Every round measures both, the first of them alternating, and gives one
# ratio; the row is the median of the rounds' ratios with their range. galaxy's cost
# follows how many galaxies it draws, and by default it draws 1 to 5 at random, new ones
# about every 10 s: a 20-second window then costs from 0.6 to 1.6 times the mean. With
# --count 3 it draws three every time, for the same mean (0.071 core over 240 s each)
# and a third of the spread, so that is what it runs here; all else is its defaults.
# The log also gives, to put the figure in context, zintra with one picture and pacman
# and fuzzyflakes where they are installed, each against galaxy's median. Prints one
# tab-separated row: figure, measured, goal, met.
# Usage: neighbours_cpu.sh BUILD_DIR
set -u
build=$(cd "${1:?usage: neighbours_cpu.sh BUILD_DIR}" && pwd) || exit 2
root=$(cd "$(dirname "$0")/.." && pwd)
window=${ZINTRA_NEIGHBOUR_SECONDS:-20}         # seconds measured per run
rounds=${ZINTRA_NEIGHBOUR_ROUNDS:-6}           # each round: zintra and galaxy
context_rounds=${ZINTRA_NEIGHBOUR_CONTEXT_ROUNDS:-1}  # each: the hacks for context
warmup=${ZINTRA_BENCH_WARMUP:-3}               # seconds from start to the first sample
size=1920x1080
goal=1.5
hacks=/usr/libexec/xscreensaver
zintra=$build/x11/zintra
hz=$(getconf CLK_TCK)
zintra_run=("$zintra" --root --count 20 --all-kinds --trail --logo)
galaxy_run=("$hacks/galaxy" --root --count 3)
figure="zintra --root (20 pictures of every kind, trail, logo) / galaxy --root --count 3 (otherwise its defaults), whole process on Xvfb, $size"

[ -f "$zintra" ] || { echo "neighbours_cpu.sh: $zintra is missing; build first" >&2; exit 1; }
if ! [ -x "${galaxy_run[0]}" ]; then
  printf '%s\tgalaxy is missing (xscreensaver-data)\t<= %sx\tNO\n' "$figure" "$goal"
  exit 0
fi
source "$root/tests/x11/xvfb.sh"
source "$root/benchmarks/bench_lib.sh"

# The last two cores this script may run on: the X server's and the hack's. A machine
# with fewer leaves both unpinned.
pick_cores

start_xvfb -screen 0 "${size}x24"
xvfb=${xvfb_pids[-1]}
[ -z "$server_core" ] || taskset -a -p -c "$server_core" "$xvfb" >/dev/null
echo "neighbours_cpu.sh: X server on core ${server_core:-any}, hacks on core ${client_core:-any};" \
  "zintra: ${zintra_run[*]}; galaxy: ${galaxy_run[*]}; load: $(cut -d' ' -f1-3 /proc/loadavg)" >&2
run_zintra() { measured zintra "$xvfb" "${zintra_run[@]}"; }
run_galaxy() { measured galaxy "$xvfb" "${galaxy_run[@]}"; }
ratios=() zintra_ticks=() galaxy_ticks=() failed=0
for round in $(seq "$rounds"); do
  echo "neighbours_cpu.sh: round $round of $rounds" >&2
  measure_pair "$round" run_zintra run_galaxy || { failed=1; break; }
  z=$first_ticks g=$second_ticks
  [ "$g" -gt 0 ] || { echo "neighbours_cpu.sh: galaxy took no time" >&2; failed=1; break; }
  ratios+=($(awk -v z="$z" -v g="$g" 'BEGIN { printf "%.4f", z / g }'))
  zintra_ticks+=("$z") galaxy_ticks+=("$g")
  echo "neighbours_cpu.sh: round $round: zintra / galaxy ${ratios[-1]}" >&2
done
if [ "$failed" = 1 ]; then
  printf '%s\tfailed to run (see the log)\t<= %sx\tNO\n' "$figure" "$goal"
  exit 0
fi
read -r median low high <<<"$(summary "${ratios[@]}")"
read -r zintra_median _ <<<"$(summary "${zintra_ticks[@]}")"
read -r galaxy_median _ <<<"$(summary "${galaxy_ticks[@]}")"
echo "neighbours_cpu.sh: ratios of the rounds: ${ratios[*]}" >&2
pinned="X server and hack on cores of their own"
[ -n "$server_core" ] || pinned="unpinned"
printf '%s\t%sx (median of %s rounds of %s s, %sx to %sx; %s / %s core; %s)\t<= %sx\t%s\n' \
  "$figure" "$median" "$rounds" "$window" "$low" "$high" "$(cores_of "$zintra_median")" \
  "$(cores_of "$galaxy_median")" "$pinned" "$goal" \
  "$(awk -v m="$median" -v g="$goal" 'BEGIN { print m <= g ? "yes" : "NO" }')"

# Context, not gated: each hack against galaxy's median above.
context_names=("zintra, 1 picture") context_runs=("$zintra --root --count 1 --all-kinds --trail --logo")
for hack in pacman fuzzyflakes; do
  if [ -x "$hacks/$hack" ]; then
    context_names+=("$hack") context_runs+=("$hacks/$hack --root")
  else
    echo "neighbours_cpu.sh: context: $hack is not installed" >&2
  fi
done
context_ratios=() context_ticks=()
for round in $(seq "$context_rounds"); do
  echo "neighbours_cpu.sh: context round $round of $context_rounds" >&2
  for i in "${!context_names[@]}"; do
    measured "${context_names[$i]}" "$xvfb" ${context_runs[$i]} || continue
    context_ratios[$i]+="$(awk -v t="$ticks" -v g="$galaxy_median" 'BEGIN { printf "%.4f", t / g }') "
    context_ticks[$i]+="$ticks "
  done
done
for i in "${!context_names[@]}"; do
  [ -n "${context_ratios[$i]:-}" ] || continue
  read -r ratio _ <<<"$(summary ${context_ratios[$i]})"
  read -r t _ <<<"$(summary ${context_ticks[$i]})"
  echo "neighbours_cpu.sh: context: ${context_names[$i]} (${context_runs[$i]}): $(cores_of "$t") core," \
    "${ratio}x galaxy (median of ${context_ratios[$i]% })" >&2
done
