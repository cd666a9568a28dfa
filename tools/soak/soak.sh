#!/usr/bin/env bash
# The long soak: ten million ticks (or TICKS) offscreen, split over JOBS processes that
# each draw their own seeds, sizes and settings. Builds zintra-soak first.
# Usage: tools/soak/soak.sh [TICKS] [JOBS]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${ZINTRA_BUILD_DIR:-$root/build}
ticks=${1:-10000000}
jobs=${2:-$(( $(nproc) > 1 ? $(nproc) / 2 : 1 ))}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target zintra-soak >/dev/null
share=$((ticks / jobs))
pids=()
for ((job = 1; job <= jobs; ++job)); do
  part=$share
  ((job == jobs)) && part=$((ticks - share * (jobs - 1)))
  "$build/tools/soak/zintra-soak" --ticks "$part" --seed "$job" &
  pids+=($!)
done
failed=0
for pid in "${pids[@]}"; do
  wait "$pid" || failed=1
done
[ $failed -eq 0 ] && echo "ok   $ticks ticks soaked in $jobs processes"
exit $failed
