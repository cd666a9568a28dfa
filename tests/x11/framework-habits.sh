#!/usr/bin/env bash
# The habits every XScreenSaver hack has: --window, --install, --visual and --mono are
# accepted and change no pixel; --fps draws the rate in the lower left corner and
# nowhere else; an own window that is iconified or wholly covered draws nothing (its
# --frames wait) until it shows again.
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

# --fps on the root window: only the rate's box, 37x7 font cells of 2x2 pixels in the
# lower left corner, differs from the frame without it.
root=$(xdpyinfo | awk '/root window id/ { print $4 }')
"$render" --size 800x600 --seed 5 --ticks 90 --count 3 --out "$work/expected.png" || die "zintra-render failed"
"$zintra" --window-id "$root" --seed 5 --count 3 --frames 90 --fps > "$work/out" 2>&1 || fail "--fps: $(cat "$work/out")"
import -window root "$work/fps.png"
box=$(convert "$work/expected.png" "$work/fps.png" -compose difference -composite -threshold 0 -format "%@" info: 2>&1)
# "WxH+X+Y" of the differing pixels: inside the 74x14 box at (0, 586), and some.
if [[ $box =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]]; then
  w=${BASH_REMATCH[1]} h=${BASH_REMATCH[2]} x=${BASH_REMATCH[3]} y=${BASH_REMATCH[4]}
  [ $((x + w)) -le 74 ] && [ "$y" -ge 586 ] && [ $((y + h)) -le 600 ] && [ "$w" -ge 40 ] ||
    fail "--fps changed $box, expected only the 74x14 box at the lower left"
else
  fail "--fps: no difference found ($box)"
fi

# own_window: starts zintra in its own window with ARGS, sets $pid and $window.
own_window() {
  "$zintra" "$@" > /dev/null 2>&1 &
  pid=$!
  window=$(timeout 10 xdotool search --sync --onlyvisible --pid "$pid" 2>/dev/null | head -n1)
  [ -n "$window" ] || fail "no window of zintra $*"
}
# still_waiting WHAT: zintra ($pid) has not ended, after more than its frames would take.
still_waiting() {
  sleep 3
  kill -0 "$pid" 2>/dev/null || { wait "$pid"; fail "$1: zintra went on drawing and ended (status $?)"; return 1; }
}
ends_soon() {
  local waited
  for waited in $(seq 40); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    kill "$pid"; wait "$pid"
    fail "$1: zintra did not draw its frames once shown again"
    return
  fi
  wait "$pid" || fail "$1: status $?"
}

# Iconified (unmapped): 120 frames take 2 s shown, forever hidden.
own_window --count 20 --trail --frames 120
if [ -n "$window" ]; then
  xdotool windowunmap "$window"
  still_waiting "unmapped" && { xdotool windowmap "$window"; ends_soon "mapped again"; }
fi
# Wholly covered by another window of the same size at the same place (no window
# manager here moves either).
own_window --count 20 --trail --frames 120
if [ -n "$window" ]; then
  first=$pid
  own_window --count 1
  cover=$pid
  pid=$first
  still_waiting "covered" && { kill "$cover"; wait "$cover"; ends_soon "uncovered"; }
  kill "$cover" 2>/dev/null
fi

finish "framework options, --fps in its corner, a hidden window waits"
