#!/usr/bin/env bash
# Builds, then measures every performance figure and prints one table: figure, measured,
# goal, met. First the Google Benchmark suite of the portable core, each figure a ratio
# against its baseline timed in the same run, then the whole-process checks: the saver
# under Wine on Xvfb against the present-only saver at 1920x1080, with the display
# asleep, at 3840x2160, and at 3840x2160 with 200 % scale (also set against 1920x1080
# per device pixel), on two monitors of Xorg's dummy driver against one, and zintra on
# Xvfb against a present-only X11 program and against Debian's galaxy hack, zintra at
# 3840x2160 with scale 2 against scale 1, the browser page against the native tick and a
# present-only page, and zintra-wayland on headless sway against zintra on Xvfb. Exits 1
# when a goal is missed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZINTRA_BUILD_DIR:-$root/build}
bash "$root/tools/install-deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target frame_benchmark windows zintra present_only_x11 zintra_web zintra-render zintra-wayland >/dev/null
rows=$(mktemp)
trap 'rm -f "$rows"' EXIT

echo "Timing the engine against its baselines (details in $build/frame_benchmark.log)..." >&2
"$build/benchmarks/frame_benchmark" >>"$rows" 2>"$build/frame_benchmark.log"

# The saver's own blitCell, as mingw compiled it: whole 16-byte compares, or none.
compares=$(x86_64-w64-mingw32-objdump -d --no-show-raw-insn "$build/windows/libzintra_core.a" |
  awk '/<_Z8blitCellR5Saveriiii>:/,/^$/' | grep -c pcmpeqb || true)
printf 'blitCell in the Windows build: 16-byte compares per row\t%s\tvectorized\t%s\n' "$compares" \
  "$([ "$compares" -gt 0 ] && echo yes || echo NO)" >>"$rows"

seconds=${ZINTRA_BENCH_SECONDS:-10}
rounds=${ZINTRA_BENCH_ROUNDS:-2}
echo "Whole-process checks, about $((5 * 2 * rounds * (seconds + 5))) s (log in $build/process_cpu.log)..." >&2
bash "$root/benchmarks/process_cpu.sh" "$build" >>"$rows" 2>"$build/process_cpu.log"

echo "Two monitors on Xorg's dummy driver, about $((2 * 2 * rounds * (seconds + 5) + 30)) s" \
  "(log in $build/two_monitors_cpu.log)..." >&2
bash "$root/benchmarks/two_monitors_cpu.sh" "$build" >>"$rows" 2>"$build/two_monitors_cpu.log"

neighbour_seconds=${ZINTRA_NEIGHBOUR_SECONDS:-20}
neighbour_runs=$((2 * ${ZINTRA_NEIGHBOUR_ROUNDS:-6} + 3 * ${ZINTRA_NEIGHBOUR_CONTEXT_ROUNDS:-1}))
echo "zintra against galaxy, about $((neighbour_runs * (neighbour_seconds + 4))) s" \
  "(log in $build/neighbours_cpu.log)..." >&2
bash "$root/benchmarks/neighbours_cpu.sh" "$build" >>"$rows" 2>"$build/neighbours_cpu.log"

echo "The browser page, about $((2 * seconds + 30)) s (log in $build/web_page.log)..." >&2
bash "$root/tests/web/install-modules.sh" "$root/tests/web" "$build/tests/web/node" >"$build/web_page.log" 2>&1
ZINTRA_WEB_NODE=$build/tests/web/node ZINTRA_BENCH_SECONDS=$seconds node "$root/benchmarks/web_page.mjs" \
  "$build/web/zintra.html" "$build/web/zintra.wasm" "$build/tools/render/zintra-render" >>"$rows" 2>>"$build/web_page.log"

echo "zintra at 3840x2160, scale 2 against 1, about $((2 * ${ZINTRA_SCALE_ROUNDS:-3} * 14)) s" \
  "(log in $build/hack_scale_cpu.log)..." >&2
bash "$root/benchmarks/hack_scale_cpu.sh" "$build" >>"$rows" 2>"$build/hack_scale_cpu.log"

wayland_runs=$((2 * ${ZINTRA_WAYLAND_BENCH_ROUNDS:-4}))
echo "zintra-wayland on sway against zintra on Xvfb, about $((wayland_runs * (${ZINTRA_WAYLAND_BENCH_SECONDS:-10} + 4))) s" \
  "(log in $build/wayland_cpu.log)..." >&2
bash "$root/benchmarks/wayland_cpu.sh" "$build" >>"$rows" 2>"$build/wayland_cpu.log"

awk -F '\t' '
  { for (c = 1; c <= 4; ++c) { cell[NR, c] = $c; if (length($c) > width[c]) width[c] = length($c) } }
  END {
    split("figure measured goal met", head, " ")
    for (c = 1; c <= 4; ++c) if (length(head[c]) > width[c]) width[c] = length(head[c])
    line = sprintf("%-" width[1] "s | %-" width[2] "s | %-" width[3] "s | %s", head[1], head[2], head[3], head[4])
    print line
    rule = line; gsub(/[^|]/, "-", rule); gsub(/\|/, "+", rule); print rule
    for (r = 1; r <= NR; ++r)
      printf "%-" width[1] "s | %-" width[2] "s | %-" width[3] "s | %s\n", cell[r, 1], cell[r, 2], cell[r, 3], cell[r, 4]
  }' "$rows"
! grep -q $'\tNO$' "$rows"
