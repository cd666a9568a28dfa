#!/usr/bin/env bash
# The saver on several monitors under Wine, on Xorg's dummy driver, against
# zintra-render --monitors for the same seed and tick count:
#   layouts  in each layout, nothing but black where no monitor is over hundreds of
#            ticks, then the screen equals the render tool's virtual screen pixel for pixel
#   replug   a monitor right of the primary detached and attached again the Windows
#            way: the saver follows each time (its screen equals the render of the
#            layout of the moment), and a key then ends it with 0
# usage: saver-check.sh CHECK WINEPREFIX SAVER_DRIVER_EXE MONITOR_REPORT_EXE ZINTRA_RENDER ZINTRA_MONITOR_CHECK
set -u
source "$(dirname "$0")/../shell/test-lib.sh"
[ $# -eq 6 ] ||
  usage "saver-check.sh layouts|replug WINEPREFIX SAVER_DRIVER_EXE MONITOR_REPORT_EXE ZINTRA_RENDER ZINTRA_MONITOR_CHECK"
check=$1 driver=$3 report_exe=$4 render=$5 checker=$6
export WINEPREFIX=$2
# shellcheck source=dummy-display.sh
source "$(dirname "$0")/dummy-display.sh"
# shellcheck source=wine-session.sh
source "$(dirname "$0")/wine-session.sh"
driver_pid=""
stop_at_exit driver_pid
seed=2718 run_ticks=300 ticks=360
settings="--count 20 --kinds 0x1fff --trail 1 --logo 1"

use_layout() {
  end_wine_session
  apply_layout "$1" || return 1
  start_wine_session || { echo "Wine did not start on $1: $(tail -n 5 "$work/wine.log")"; return 1; }
  local key='HKCU\Software\Quorvane\ScreenSaver\Zintra' value
  for value in ObjNum=20 ObjType=8191 Mirage=1 DispZintraLogo=1; do
    run_windows reg add "$key" /v "${value%%=*}" /t REG_DWORD /d "${value#*=}" /f || return 1
  done
  # The pointer rests on the primary, where no layout change moves it.
  xdotool mousemove $((layout_shift_x + 100)) $((layout_shift_y + 100))
}

wait_for_file() {
  local _
  for _ in $(seq "${2:-150}"); do
    [ -s "$1" ] && return 0
    sleep 0.1
  done
  return 1
}

# The root against the render tool's screen for a layout: retried a few times, since
# the last tick reaches the X server a moment after the driver says it is done.
expect_render() {
  local layout=$1 what=$2 at=$3 status=9 _
  # shellcheck disable=SC2086
  "$render" --monitors "$layout" --seed "$seed" $settings --ticks "$at" --out "$work/reference.png" ||
    { fail "zintra-render --monitors $layout"; return; }
  for _ in 1 2 3 4 5; do
    sleep 0.3
    import -window root "$work/screen.png" 2>>"$work/import.log" || break
    "$checker" compare "$layout" "$work/screen.png" "$work/reference.png" >"$work/compare.txt" 2>&1
    status=$?
    [ $status -eq 0 ] && break
  done
  sed "s/^/  $what: /" "$work/compare.txt"
  [ $status -eq 0 ] || fail "$what: the screen differs from zintra-render --monitors $layout"
}

start_driver() {
  rm -f "$work"/ready-* "$work/quit" "$work/exit"
  wine "$driver" "$seed" "$run_ticks" "$ticks" "$(windows_path "$work")" </dev/null >>"$work/wine.log" 2>&1 &
  driver_pid=$!
}

# Ends the run with a key; wants exit code 0.
end_driver() {
  touch "$work/quit"
  wait_for_file "$work/exit" 100 || fail "the saver did not end on a key"
  wait "$driver_pid"
  local status=$?
  driver_pid=""
  [ "$(cat "$work/exit" 2>/dev/null)" = 0 ] && [ $status -eq 0 ] ||
    fail "the saver ended with $(cat "$work/exit" 2>/dev/null) (process $status), not 0"
}

check_layout() {
  local layout=$1 shots=0 lit=0
  use_layout "$layout" || { fail "layout $layout"; return; }
  start_driver
  # While the timer runs, the gaps between monitors stay black on every screenshot.
  "$checker" pattern "$layout" "$work/pattern.png" >/dev/null || { fail "no pattern for $layout"; return; }
  while [ ! -s "$work/ready-0" ] && kill -0 "$driver_pid" 2>/dev/null && [ $shots -lt 40 ]; do
    import -window root "$work/running.png" 2>>"$work/import.log" || break
    "$checker" compare "$layout" "$work/running.png" "$work/pattern.png" >"$work/running.txt" 2>&1
    lit=$((lit + $(sed -n 's/^outside lit \([0-9]*\) of.*/\1/p' "$work/running.txt")))
    shots=$((shots + 1))
  done
  echo "  $layout: $shots screenshots while running, $lit pixels lit where no monitor is"
  [ $shots -ge 3 ] || fail "$layout: only $shots screenshots while the saver ran"
  [ $lit -eq 0 ] || fail "$layout: $lit pixels drawn where no monitor is"
  wait_for_file "$work/ready-0" || { fail "$layout: the saver did not get to tick $ticks"; return; }
  expect_render "$layout" "$layout" "$(cat "$work/ready-0")"
  end_driver
}

check_replug() {
  local layout=$side_by_side right=1920x1080+1920+0 primary=1920x1080+0+0 device
  use_layout "$layout" || { fail "layout $layout"; return; }
  start_driver
  wait_for_file "$work/ready-0" || { fail "the saver did not get to tick $ticks"; return; }
  expect_render "$layout" "two monitors" "$(cat "$work/ready-0")"
  run_windows "$report_exe" detach "$right" "$(windows_path "$work/detach.txt")" || fail "detaching $right"
  device=$(sed -n 's/^device //p' "$work/detach.txt" 2>/dev/null)
  wait_for_file "$work/ready-1" || { fail "the saver did not follow the detached monitor: $(ls "$work" | tr "\n" " ") $(cat "$work/detach.txt")"; return; }
  kill -0 "$driver_pid" 2>/dev/null || { fail "the saver ended when a monitor was detached"; return; }
  expect_render "$primary" "right monitor detached" "$(cat "$work/ready-1")"
  run_windows "$report_exe" attach "$device" "$right" "$(windows_path "$work/attach.txt")" ||
    fail "attaching $device as $right"
  wait_for_file "$work/ready-2" || { fail "the saver did not follow the attached monitor"; return; }
  expect_render "$layout" "right monitor attached again" "$(cat "$work/ready-2")"
  end_driver
}

case $check in
  layouts)
    for layout in "$side_by_side" "$left_and_above" "$uneven"; do check_layout "$layout"; done
    ;;
  replug) check_replug ;;
  *) usage "saver-check.sh layouts|replug ... (not $check)" ;;
esac
finish "saver-check $check"
