#!/usr/bin/env bash
# zintra-wayland composes nothing while the compositor sends no frame callbacks: with
# headless sway stopped (SIGSTOP) its CPU time over 5 s is at most a twentieth of its CPU
# time over 5 s with sway running, and after SIGCONT its frames move again at once (two
# screenshots 0.3 s apart differ).
set -u
source "$(dirname "$0")/../shell/test-lib.sh"
source "$(dirname "$0")/compositor-lib.sh"
wayland=$1 compare=$2
make_work_dir
dir=$work/sway

start_sway "$dir" 1 "output HEADLESS-1 mode 1280x720 position 0 0"
wait_compositor "$dir"
sway_pid=$(cat "$dir/compositor.pid")
# Whatever happens, sway is not left stopped.
add_cleanup "kill -CONT $sway_pid 2>/dev/null"
client_env "$dir"
"${client_env[@]}" "$wayland" --seed 7 --count 20 --all-kinds --trail >"$dir/saver.log" 2>&1 &
saver_pid=$!
add_cleanup "kill $saver_pid 2>/dev/null"

# The process's CPU time in microseconds (user and system, from the scheduler).
cpu_us() { awk '{ printf "%d\n", $1 / 1000 }' "/proc/$saver_pid/schedstat"; }

sleep 1
kill -0 "$saver_pid" 2>/dev/null || die "zintra-wayland did not start: $(cat "$dir/saver.log")"
start=$(cpu_us)
sleep 5
running=$(($(cpu_us) - start))

kill -STOP "$sway_pid"
sleep 0.5  # the frame handed last goes unanswered: the run rests
start=$(cpu_us)
sleep 5
stopped=$(($(cpu_us) - start))
kill -CONT "$sway_pid"
note "CPU over 5 s: ${running} us with sway running, ${stopped} us with it stopped"

check "it composes while sway runs" test "$running" -gt 0
check "it rests while sway is stopped (at most a twentieth)" test $((stopped * 20)) -le "$running"

sleep 0.1
on "$dir" grim "$work/after-1.png" || fail "grim after SIGCONT"
sleep 0.3
on "$dir" grim "$work/after-2.png" || fail "grim after SIGCONT"
check "its frames move again after SIGCONT" sh -c "! '$compare' '$work/after-1.png' '$work/after-2.png' >/dev/null"
kill -0 "$saver_pid" 2>/dev/null || fail "zintra-wayland ended: $(cat "$dir/saver.log")"
finish
