#!/usr/bin/env bash
# The habits every XScreenSaver hack has: --window, --install, --visual and --mono are
# accepted and change no pixel; --fps draws the rate in the lower left corner and
# nowhere else; a run at its --frames limit, and an own window that is iconified or
# wholly covered, compose nothing (next to no CPU) until ended or shown again.
set -u
zintra=$1 render=$2 check=$3
source "$(dirname "$0")/../shell/test-lib.sh"
source "$(dirname "$0")/xvfb.sh"
make_work_dir
start_xvfb -screen 0 800x600x24

# The framework's options: the same pixels as without them.
"$render" --size 800x600 --seed 3 --ticks 30 --count 4 --out "$work/plain.png" || die "zintra-render failed"
for words in "--window" "--install" "--visual default" "--visual TrueColor --mono" "--root --window --install"; do
  # shellcheck disable=SC2086
  out=$("$check" --size 800x600 --expect "$work/plain.png" -- "$zintra" --seed 3 --frames 30 --count 4 $words 2>&1) ||
    fail "[$words]: $out"
done

# --fps on the root window: once the run holds its 90th frame, only the rate's box,
# 37x7 font cells of 2x2 pixels in the lower left corner, differs from the frame
# without it.
root=$(xdpyinfo | awk '/root window id/ { print $4 }')
"$render" --size 800x600 --seed 5 --ticks 90 --count 3 --out "$work/expected.png" || die "zintra-render failed"
"$zintra" --window-id "$root" --seed 5 --count 3 --frames 90 --fps > "$work/out" 2>&1 &
pid=$!
box=""
for look in $(seq 50); do
  sleep 0.2
  import -window root "$work/fps.png"
  box=$(convert "$work/expected.png" "$work/fps.png" -compose difference -composite -threshold 0 -format "%@" info: 2>&1)
  # "WxH+X+Y" of the differing pixels: inside the 74x14 box at (0, 586), and some.
  if [[ $box =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]]; then
    w=${BASH_REMATCH[1]} h=${BASH_REMATCH[2]} x=${BASH_REMATCH[3]} y=${BASH_REMATCH[4]}
    [ $((x + w)) -le 74 ] && [ "$y" -ge 586 ] && [ $((y + h)) -le 600 ] && [ "$w" -ge 40 ] && break
  fi
done
kill -0 "$pid" 2>/dev/null || fail "--fps: zintra ended by itself: $(cat "$work/out")"
kill "$pid"
wait "$pid"
status=$?
[ "$look" -lt 50 ] || fail "--fps changed $box, expected only the 74x14 box at the lower left"
[ $status -eq 143 ] || fail "--fps: status $status after SIGTERM, expected 143"

# own_window: starts zintra in its own window with ARGS, sets $pid and $window.
own_window() {
  "$zintra" "$@" > /dev/null 2>&1 &
  pid=$!
  window=$(timeout 10 xdotool search --sync --onlyvisible --pid "$pid" 2>/dev/null | head -n1)
  [ -n "$window" ] || fail "no window of zintra $*"
}
# activity: zintra's ($pid) CPU clock ticks (10 ms) and voluntary context switches
# (its wake-ups) so far, or nothing once it has ended.
activity() {
  local ticks switches
  ticks=$(awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$pid/stat" 2>/dev/null) || return 1
  switches=$(awk '/^voluntary_ctxt_switches/ { print $2 }' "/proc/$pid/status" 2>/dev/null) || return 1
  echo "$ticks $switches"
}
# measure WHAT: sets $ticks and $wakes, zintra's CPU clock ticks and wake-ups over 2 s.
measure() {
  local before after
  before=($(activity)) && sleep 2 && after=($(activity)) || { fail "$1: zintra ended"; return 1; }
  ticks=$((after[0] - before[0])) wakes=$((after[1] - before[1]))
  echo "  $1: $ticks clock ticks of CPU and $wakes wake-ups in 2 s"
}
# resting WHAT: over two seconds zintra ($pid) wakes next to never and spends next to
# no CPU; composing, it wakes for every 16 ms tick (see "composing" below).
resting() {
  sleep 0.5
  measure "$1" || return 1
  [ "$ticks" -le 2 ] && [ "$wakes" -le 5 ] || { fail "$1: zintra went on working"; return 1; }
}
# composing WHAT: the window ($window) shows a different picture 0.3 s later.
composing() {
  local waited
  for waited in $(seq 20); do
    import -window "$window" "$work/a.png" 2>/dev/null
    sleep 0.3
    import -window "$window" "$work/b.png" 2>/dev/null
    [ "$(compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1)" != 0 ] && return 0
  done
  fail "$1: the window did not change"
}
ended_by_term() {
  kill "$pid"
  wait "$pid"
  local status=$?
  [ $status -eq 143 ] || fail "$1: status $status after SIGTERM, expected 143"
}

# At its frame limit the run holds its last frame and composes nothing; covered and
# shown again, it shows that frame again.
own_window --count 20 --trail --frames 30
if [ -n "$window" ]; then
  resting "held at --frames 30"
  held=$pid held_window=$window
  import -window "$window" "$work/held.png" 2>/dev/null
  own_window --count 1
  sleep 0.5
  kill "$pid"; wait "$pid"
  pid=$held window=$held_window
  sleep 0.5
  import -window "$window" "$work/uncovered.png" 2>/dev/null
  differing=$(compare -metric AE "$work/held.png" "$work/uncovered.png" null: 2>&1)
  [ "$differing" = 0 ] || fail "held at --frames 30: uncovered, $differing pixels differ from the held frame"
  ended_by_term "held at --frames 30"
fi
# Iconified (unmapped): nothing composed until mapped again.
own_window --count 20 --trail
if [ -n "$window" ]; then
  composing "shown"
  measure "composing" && { [ "$wakes" -ge 60 ] || fail "composing: only $wakes wake-ups in 2 s"; }
  xdotool windowunmap "$window"
  resting "unmapped" && { xdotool windowmap "$window"; composing "mapped again"; }
  ended_by_term "unmapped"
fi
# Wholly covered by another window of the same size at the same place (no window
# manager here moves either).
own_window --count 20 --trail
if [ -n "$window" ]; then
  first=$pid first_window=$window
  own_window --count 1
  cover=$pid
  pid=$first window=$first_window
  resting "covered" && { kill "$cover"; wait "$cover"; composing "uncovered"; }
  kill "$cover" 2>/dev/null
  ended_by_term "covered"
fi

finish "framework options, --fps in its corner, a held run and a hidden window compose nothing"
