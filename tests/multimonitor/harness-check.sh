#!/usr/bin/env bash
# The multi-monitor harness checking itself under Wine, on Xorg's dummy driver:
#   prefix      make the harness's Wine prefix, booted on a dummy display (once)
#   layouts     in each layout Wine reports exactly its monitors
#   replug      a monitor right of or below the primary detached and attached again
#               with ChangeDisplaySettingsExW: another process's top-level window gets
#               one WM_DISPLAYCHANGE each time and sees the new list (and the cursor
#               where it was) in it, and X follows
#   screenshot  a pattern painted on every monitor, taken from the X root, equals its
#               virtual-screen reference; painted over the gaps too, every gap pixel counts
# usage: harness-check.sh CHECK WINEPREFIX MONITOR_REPORT_EXE ZINTRA_MONITOR_CHECK
set -u
source "$(dirname "$0")/../shell/test-lib.sh"
[ $# -eq 4 ] || usage "harness-check.sh prefix|layouts|replug|screenshot WINEPREFIX MONITOR_REPORT_EXE ZINTRA_MONITOR_CHECK"
check=$1 report_exe=$3 checker=$4
export WINEPREFIX=$2
# shellcheck source=dummy-display.sh
source "$(dirname "$0")/dummy-display.sh"
# shellcheck source=wine-session.sh
source "$(dirname "$0")/wine-session.sh"

# A killed run gets no EXIT trap: a detached watcher ends its wineserver and Xorg once
# this shell is gone without having removed its folder.
watch_for_kill() {
  # shellcheck disable=SC2016  # the watcher's own script, expanded there
  (setsid bash -c '
    while kill -0 "$1" 2>/dev/null; do sleep 1; done
    [ -d "$2" ] || exit 0
    WINEPREFIX="$3" wineserver -k
    [ "$(cat "/proc/$4/comm" 2>/dev/null)" = Xorg ] && kill "$4"
    rm -rf "$2" "$5"' watcher $$ "$work" "$WINEPREFIX" "$xorg_dummy_pid" "$xorg_dummy_dir" \
    </dev/null >/dev/null 2>&1 &)
}

watch_for_kill

# Each layout needs a Wine session started after it.
use_layout() {
  end_wine_session
  apply_layout "$1" || return 1
  start_wine_session || { echo "Wine did not start on $1: $(tail -n 5 "$work/wine.log")"; return 1; }
}

check_layouts() {
  local layout bad
  for layout in "$side_by_side" "$left_and_above" "$uneven"; do
    use_layout "$layout" || { fail "layout $layout"; continue; }
    rm -f "$work/report.txt"
    run_windows "$report_exe" report "$(windows_path "$work/report.txt")" || fail "monitor_report on $layout"
    "$checker" report "$layout" "$work/report.txt" initial || fail "Wine's monitors on $layout"
  done
  # The layout script refuses what Windows could not show, and leaves the screen as it was.
  for bad in 1920x1080+1+0 1920x1080+0+0,1920x1080+1000+0 "1920x1080+0+0," 0x768+0+0 8192x1080+0+0,8x8+8192+0; do
    apply_layout "$bad" 2>/dev/null && fail "xorg-dummy.sh took $bad"
  done
  [ "$(active_root_geometries)" = "$(root_geometries "$uneven")" ] || fail "a refused layout changed the screen"
}

# Waits up to five seconds for the watcher's log to hold section change-N, then half
# a second more for a second message of the same change, which Windows does not send.
wait_for_change() {
  local number=$1 _
  for _ in $(seq 50); do
    grep -q "^section change-$number\$" "$work/watch.txt" 2>/dev/null && break
    sleep 0.1
  done
  if ! grep -q "^section change-$number\$" "$work/watch.txt" 2>/dev/null; then
    echo "no WM_DISPLAYCHANGE reached the watching window"
    return 1
  fi
  sleep 0.5
  if grep -q "^section change-$((number + 1))\$" "$work/watch.txt"; then
    echo "one change sent WM_DISPLAYCHANGE more than once"
    return 1
  fi
}

# Layout, the monitor to replug, and the layout without it. The change comes from
# processes of their own while another one's window watches, as with a saver running.
replug_monitor() {
  local layout=$1 target=$2 without=$3 device _
  use_layout "$layout" || { fail "layout $layout"; return; }
  rm -f "$work/watch.txt" "$work/stop" "$work/detach.txt" "$work/attach.txt"
  wine "$report_exe" watch "$(windows_path "$work/watch.txt")" "$(windows_path "$work/stop")" \
    </dev/null >>"$work/wine.log" 2>&1 &
  local watcher=$!
  # A saver closes when the cursor moves: it must stay where it was, on the primary.
  xdotool mousemove $((layout_shift_x + 100)) $((layout_shift_y + 100))
  for _ in $(seq 100); do
    [ -s "$work/watch.txt" ] && break
    sleep 0.1
  done
  "$checker" report "$layout" "$work/watch.txt" initial || fail "the watcher's start in $layout"
  run_windows "$report_exe" detach "$target" "$(windows_path "$work/detach.txt")" ||
    fail "detaching $target: $(cat "$work/detach.txt" 2>/dev/null)"
  device=$(sed -n 's/^device //p' "$work/detach.txt" 2>/dev/null)
  "$checker" report "$without" "$work/detach.txt" after || fail "the screen after detaching $target"
  wait_for_change 1 || fail "detaching $target"
  "$checker" report "$without" "$work/watch.txt" change-1 || fail "the watcher's screen with $target detached"
  run_windows "$report_exe" attach "$device" "$target" "$(windows_path "$work/attach.txt")" ||
    fail "attaching $device as $target: $(cat "$work/attach.txt" 2>/dev/null)"
  "$checker" report "$layout" "$work/attach.txt" after || fail "the screen after attaching $target"
  wait_for_change 2 || fail "attaching $target"
  "$checker" report "$layout" "$work/watch.txt" change-2 || fail "the watcher's screen with $target back"
  # The cursor as the watching window read it in each section.
  [ "$(sed -n 's/^cursor //p' "$work/watch.txt" | tr '\n' ' ')" = "100,100 100,100 100,100 " ] ||
    fail "the cursor moved: $(sed -n 's/^cursor //p' "$work/watch.txt" | tr '\n' ' ')"
  touch "$work/stop"
  wait "$watcher" || fail "the watcher ended badly"
  [ "$(active_root_geometries)" = "$(root_geometries "$layout")" ] ||
    fail "X shows $(active_root_geometries | tr '\n' ' ')after $target came back in $layout"
}

check_replug() {
  replug_monitor "$side_by_side" 1920x1080+1920+0 1920x1080+0+0
  replug_monitor 1920x1080+0+0,1280x1024+320+1080 1280x1024+320+1080 1920x1080+0+0
}

# Shows the pattern (inside or everywhere), takes the root until the comparison with
# the reference gives the expected status, or five times; leaves the last output in
# $work/compare.txt.
paint_and_compare() {
  local layout=$1 where=$2 expected=$3 status=9
  rm -f "$work/ready" "$work/stop"
  wine "$report_exe" paint "$where" "$(windows_path "$work/ready")" "$(windows_path "$work/stop")" \
    </dev/null >>"$work/wine.log" 2>&1 &
  local painter=$! _
  for _ in $(seq 100); do
    [ -s "$work/ready" ] && break
    sleep 0.1
  done
  if grep -q '^painted ' "$work/ready" 2>/dev/null; then
    for _ in 1 2 3 4 5; do
      import -window root "$work/screen.png" 2>>"$work/import.log" || break
      "$checker" compare "$layout" "$work/screen.png" "$work/reference.png" >"$work/compare.txt" 2>&1
      status=$?
      [ $status -eq "$expected" ] && break
      sleep 0.3
    done
  else
    echo "the painter did not paint: $(cat "$work/ready" 2>/dev/null)" >"$work/compare.txt"
  fi
  touch "$work/stop"
  wait "$painter"
  return $status
}

check_screenshot() {
  local layout
  for layout in "$left_and_above" "$uneven"; do
    use_layout "$layout" || { fail "layout $layout"; continue; }
    "$checker" pattern "$layout" "$work/reference.png" || { fail "no reference for $layout"; continue; }
    paint_and_compare "$layout" inside 0 || fail "the screen of $layout against its reference: $(cat "$work/compare.txt")"
    sed "s/^/  $layout inside: /" "$work/compare.txt"
    paint_and_compare "$layout" everywhere 1
    sed "s/^/  $layout everywhere: /" "$work/compare.txt"
    # Every monitor still equal; every pixel of the gaps, and only those, lit.
    if grep -q 'differing [1-9]' "$work/compare.txt" ||
      ! grep -q -E '^outside lit ([1-9][0-9]*) of \1( |$)' "$work/compare.txt"; then
      fail "the pattern over $layout's gaps is not counted exactly: $(cat "$work/compare.txt")"
    fi
  done
}

case $check in
  prefix)
    use_layout "$side_by_side" || fail "no Wine prefix on the dummy display"
    ;;
  layouts) check_layouts ;;
  replug) check_replug ;;
  screenshot) check_screenshot ;;
  *) usage "harness-check.sh prefix|layouts|replug|screenshot ... (not $check)" ;;
esac
finish "multimonitor $check"
