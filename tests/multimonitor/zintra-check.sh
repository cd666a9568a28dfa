#!/usr/bin/env bash
# zintra --root on Xorg's dummy driver with several RandR monitors, against
# zintra-render --monitors for the same seed and frame count: a saver on each monitor
# (the logo centred on each), nothing drawn where no monitor is while it runs, and, at
# --scale 2, each canvas pixel a 2 by 2 block.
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

# The root against the render tool's screen; the root keeps the last frame after zintra
# has ended.
expect_render() {
  local layout=$1 what=$2 scale=$3
  # shellcheck disable=SC2086
  "$render" --monitors "$layout" --scale "$scale" --seed "$seed" $settings --ticks "$frames" \
    --out "$work/reference.png" || { fail "zintra-render --monitors $layout"; return; }
  import -window root "$work/screen.png" 2>>"$work/import.log" || { fail "no screenshot of $layout"; return; }
  "$checker" compare "$layout" "$work/screen.png" "$work/reference.png" >"$work/compare.txt" 2>&1 ||
    fail "$what: the root differs from zintra-render --monitors $layout --scale $scale"
  sed "s/^/  $what: /" "$work/compare.txt"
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
    >"$work/run.log" 2>&1 || { fail "$layout: zintra --frames $frames failed: $(cat "$work/run.log")"; return; }
  expect_render "$layout" "$layout at scale $scale" "$scale"
}

check_layout "$side_by_side" 1
check_layout "$left_and_above" 1
check_layout "$uneven" 1
check_layout 2560x1600+0+0,1920x1080+2560+0 2
finish "three layouts at scale 1, one at scale 2"
