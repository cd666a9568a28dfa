#!/usr/bin/env bash
# The same program from two builds, by turns beside one display server, 1920x1080, 20
# pictures of every kind, trail, logo: zintra --root on Xvfb, zintra-wayland on headless
# sway, and the saver (/s) under Wine on Xvfb. Each counts the whole processes: the
# client and its server (Xvfb; sway; the saver, the wineserver and Xvfb), the client
# pinned to a core and the servers to another. Every round measures both builds, the
# first of them alternating, and gives one ratio; the X11 and Wayland programs take the
# round's number as their seed, so both draw the same motion (the Windows saver seeds
# itself from the clock). Prints one tab-separated row per figure: what, old, new
# (cores, medians of the rounds), new/old (median with its range).
# Usage: builds_by_turns.sh OLD_BUILD NEW_BUILD
set -u
old=$(cd "${1:?usage: builds_by_turns.sh OLD_BUILD NEW_BUILD}" && pwd) || exit 2
new=$(cd "${2:?usage: builds_by_turns.sh OLD_BUILD NEW_BUILD}" && pwd) || exit 2
root=$(cd "$(dirname "$0")/.." && pwd)
window=${ZINTRA_BENCH_SECONDS:-10}  # seconds measured per run
rounds=${ZINTRA_BENCH_ROUNDS:-6}    # each round: both builds
warmup=${ZINTRA_BENCH_WARMUP:-3}    # seconds from start to the first sample
size=1920x1080
hz=$(getconf CLK_TCK)
settings=(--count 20 --all-kinds --trail --logo)
for build in "$old" "$new"; do
  for program in x11/zintra wayland/zintra-wayland windows/zintra.scr; do
    [ -f "$build/$program" ] || { echo "builds_by_turns.sh: $build/$program is missing; build first" >&2; exit 1; }
  done
done
source "$root/tests/x11/xvfb.sh"
source "$root/benchmarks/bench_lib.sh"
source "$root/tests/wayland/compositor-lib.sh"
pick_cores
make_work_dir
pin_servers() { [ -z "$server_core" ] || for pid in "$@"; do taskset -a -p -c "$server_core" "$pid" >/dev/null; done; }
echo "builds_by_turns.sh: servers on core ${server_core:-any}, clients on core ${client_core:-any};" \
  "load: $(cut -d' ' -f1-3 /proc/loadavg)" >&2

# by_turns WHAT: rounds of run_old and run_new (each leaving its ticks in $ticks), one row.
by_turns() {
  local what=$1 round ratios=() olds=() news=()
  for round in $(seq "$rounds"); do
    seed=$round
    measure_pair "$round" run_old run_new || { printf '%s\tfailed to run (see the log)\t\t\n' "$what"; return; }
    olds+=("$first_ticks") news+=("$second_ticks")
    ratios+=($(awk -v o="$first_ticks" -v n="$second_ticks" 'BEGIN { printf "%.4f", n / o }'))
    echo "builds_by_turns.sh: $what: round $round: old $first_ticks, new $second_ticks ticks, new/old ${ratios[-1]}" >&2
  done
  read -r median low high <<<"$(summary "${ratios[@]}")"
  read -r old_median _ <<<"$(summary "${olds[@]}")"
  read -r new_median _ <<<"$(summary "${news[@]}")"
  printf '%s, %s\t%s core\t%s core\t%sx (median of %s rounds of %s s, %sx to %sx)\n' "$what" "$size" \
    "$(cores_of "$old_median")" "$(cores_of "$new_median")" "$median" "$rounds" "$window" "$low" "$high"
}

start_xvfb -screen 0 "${size}x24"
xvfb=${xvfb_pids[-1]}
pin_servers "$xvfb"
run_old() { measured "old zintra" "$xvfb" "$old/x11/zintra" --root "${settings[@]}" --seed "$seed"; }
run_new() { measured "new zintra" "$xvfb" "$new/x11/zintra" --root "${settings[@]}" --seed "$seed"; }
by_turns "zintra --root + Xvfb"
stop_xvfbs

start_sway "$work/sway" 1 "output HEADLESS-1 mode $size position 0 0"
wait_compositor "$work/sway"
sway=$(cat "$work/sway/compositor.pid")
pin_servers "$sway"
wayland_env=(env XDG_RUNTIME_DIR="$work/sway/run" WAYLAND_DISPLAY="$(cat "$work/sway/socket")")
run_old() { measured "old zintra-wayland" "$sway" "${wayland_env[@]}" "$old/wayland/zintra-wayland" "${settings[@]}" --seed "$seed"; }
run_new() { measured "new zintra-wayland" "$sway" "${wayland_env[@]}" "$new/wayland/zintra-wayland" "${settings[@]}" --seed "$seed"; }
by_turns "zintra-wayland + headless sway (pixman)"
kill "$sway"

# The saver in the new build's benchmark prefix, as process_cpu.sh runs it.
export WINEPREFIX=$new/bench-wineprefix ZINTRA_WINE_STATE=$new/bench-wine-state ZINTRA_SCREEN_SIZE=$size
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" ZINTRA_WINE_DISPLAY=auto
mkdir -p "$ZINTRA_WINE_STATE"
exec 9>"$ZINTRA_WINE_STATE/lock"
flock -n 9 || { echo "builds_by_turns.sh: another check runs on $new" >&2; exit 1; }
add_cleanup "bash '$root/tests/wine/wine-env.sh' cleanup >/dev/null 2>&1"
bash "$root/tests/wine/wine-env.sh" setup >/dev/null 9>&- || { echo "builds_by_turns.sh: no Wine display" >&2; exit 1; }
export DISPLAY=$(cat "$ZINTRA_WINE_STATE/display")
servers="$(cat "$ZINTRA_WINE_STATE/xvfb.pid") $(wineserver_pid)"
pin_servers $servers
key='HKCU\Software\Quorvane\ScreenSaver\Zintra'
for value in "ObjNum 20" "ObjType 8191" "Mirage 1" "DispZintraLogo 1"; do
  set -- $value
  wine reg add "$key" /v "$1" /t REG_DWORD /d "$2" /f >/dev/null 2>&1
done
wine reg delete 'HKCU\Control Panel\Desktop' /v LogPixels /f >/dev/null 2>&1
run_old() { measured "old zintra.scr" "$servers" wine "$old/windows/zintra.scr" /s; } 9>&-
run_new() { measured "new zintra.scr" "$servers" wine "$new/windows/zintra.scr" /s; } 9>&-
by_turns "zintra.scr /s under Wine + wineserver + Xvfb"
