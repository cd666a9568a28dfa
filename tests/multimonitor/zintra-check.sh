#!/usr/bin/env bash
# zintra --root on Xorg's dummy driver with several RandR monitors, against
# zintra-render --monitors --fit for the same seed and frame count: a saver on each
# monitor (the logo centred on each), nothing drawn where no monitor is while it runs,
# at --scale 2 each canvas pixel a 2 by 2 block, and at --scale 3 the scale dropped on
# each monitor until its whole canvas fits.
# usage: zintra-check.sh ZINTRA ZINTRA_RENDER ZINTRA_MONITOR_CHECK
set -u
source "$(dirname "$0")/../shell/test-lib.sh"
[ $# -eq 3 ] || usage "zintra-check.sh ZINTRA ZINTRA_RENDER ZINTRA_MONITOR_CHECK"
zintra=$1 render=$2 checker=$3
# shellcheck source=dummy-display.sh
source "$(dirname "$0")/dummy-display.sh"
hack_pid=""
stop_at_exit hack_pid
seed=4711 frames=150
settings="--count 20 --kinds 0x1fff --trail 1 --logo 1"
hack_settings="--count 20 --all-kinds --trail --logo"

# The root comes to equal the render tool's screen once the run holds its last frame
# (screenshots until it does, for up to 30 s); then SIGTERM ends zintra by that signal.
expect_render() {
  local layout=$1 what=$2 scale=$3 looks status
  # shellcheck disable=SC2086
  "$render" --monitors "$layout" --scale "$scale" --fit --seed "$seed" $settings --ticks "$frames" \
    --out "$work/reference.png" || { fail "zintra-render --monitors $layout"; return; }
  for looks in $(seq 60); do
    kill -0 "$hack_pid" 2>/dev/null || break
    import -window root "$work/screen.png" 2>>"$work/import.log" || { fail "no screenshot of $layout"; break; }
    "$checker" compare "$layout" "$work/screen.png" "$work/reference.png" >"$work/compare.txt" 2>&1 && break
    sleep 0.5
  done
  kill -0 "$hack_pid" 2>/dev/null || { fail "$what: zintra ended by itself: $(cat "$work/run.log")"; return; }
  "$checker" compare "$layout" "$work/screen.png" "$work/reference.png" >/dev/null 2>&1 ||
    fail "$what: the root never equalled zintra-render --monitors $layout --scale $scale --fit"
  sed "s/^/  $what: /" "$work/compare.txt"
  kill "$hack_pid"
  wait "$hack_pid"
  status=$?
  hack_pid=""
  [ $status -eq 143 ] || fail "$what: status $status after SIGTERM, expected 143"
}

check_layout() {
  local layout=$1 scale=$2 shots=0 lit=0
  apply_layout "$layout" || { fail "layout $layout"; return; }
  xsetroot -solid black
  # While it runs, the gaps stay black on every screenshot.
  "$checker" pattern "$layout" "$work/pattern.png" >/dev/null || { fail "no pattern for $layout"; return; }
  # shellcheck disable=SC2086
  "$zintra" --root --seed "$seed" $hack_settings --scale "$scale" </dev/null >"$work/run.log" 2>&1 &
  hack_pid=$!
  sleep 0.5
  while [ $shots -lt 4 ] && kill -0 "$hack_pid" 2>/dev/null; do
    import -window root "$work/running.png" 2>>"$work/import.log" || break
    "$checker" compare "$layout" "$work/running.png" "$work/pattern.png" >"$work/running.txt" 2>&1
    lit=$((lit + $(sed -n 's/^outside lit \([0-9]*\) of.*/\1/p' "$work/running.txt")))
    shots=$((shots + 1))
  done
  kill -0 "$hack_pid" 2>/dev/null || fail "$layout: zintra ended by itself: $(cat "$work/run.log")"
  kill "$hack_pid" 2>/dev/null
  wait "$hack_pid" 2>/dev/null
  hack_pid=""
  echo "  $layout at scale $scale: $shots screenshots while running, $lit pixels lit where no monitor is"
  [ $shots -ge 3 ] || fail "$layout: only $shots screenshots while zintra ran"
  [ $lit -eq 0 ] || fail "$layout: $lit pixels drawn where no monitor is"
  # The same seed for a known number of frames.
  xsetroot -solid black
  # shellcheck disable=SC2086
  "$zintra" --root --seed "$seed" $hack_settings --scale "$scale" --frames "$frames" </dev/null \
    >"$work/run.log" 2>&1 &
  hack_pid=$!
  expect_render "$layout" "$layout at scale $scale" "$scale"
}

check_layout "$side_by_side" 1
check_layout "$left_and_above" 1
check_layout "$uneven" 1
check_layout 2560x1600+0+0,1920x1080+2560+0 2
# Where the whole canvas does not fit at the scale asked for, the scale drops: the
# 1920x1080 primary shows its 960x540 canvas in 2x2 blocks, the 1366x768 monitor its
# canvas one to one.
check_layout 1920x1080+0+0,1366x768+1920+0 3
finish "three layouts at scale 1, one at scale 2, one at scale 3 dropped to 2 and 1"
