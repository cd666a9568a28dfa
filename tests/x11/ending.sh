#!/usr/bin/env bash
# How zintra ends: its window destroyed, SIGTERM or SIGINT on a given window; a key or
# the close button on its own window. Each ends it with status 0.
set -u
zintra=$1 check=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/xvfb.sh"
failures=0
fail() { echo "FAIL $*" >&2; failures=$((failures + 1)); }
start_xvfb -screen 0 1024x768x24

for how in destroy term int; do
  out=$("$check" --size 800x600 --end "$how" -- "$zintra" --count 5 2>&1) || fail "$how: $out"
done

# Its own window, found by its title; the key goes to the window itself.
own_window_ends() {
  local what=$1 pid window status waited
  "$zintra" --count 2 &
  pid=$!
  window=$(timeout 10 xdotool search --sync --name '^Zintra$' | head -n1)
  if [ -z "$window" ]; then
    kill "$pid"; wait "$pid"
    fail "$what: no window titled Zintra"
    return
  fi
  if [ "$what" = key ]; then
    xdotool key --window "$window" space 2>/dev/null
  else
    "$check" --close "$window"
  fi
  for waited in $(seq 30); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    kill -9 "$pid"; wait "$pid"
    fail "$what: zintra's own window did not end it within 3 s"
    return
  fi
  wait "$pid"
  status=$?
  [ $status -eq 0 ] || fail "$what: status $status"
}
own_window_ends key
own_window_ends close

[ $failures -eq 0 ] && echo "ok   window destroyed, SIGTERM, SIGINT, a key and the close button end zintra"
exit $((failures != 0))
