#!/usr/bin/env bash
# How zintra ends: its window destroyed (status 0), SIGTERM or SIGINT (by that signal)
# on a given window; on its own window a key other than a modifier alone, the close
# button, a button (also the right one), the wheel, or the pointer moved more than 4
# pixels across plus down (status 0); and every one of these while a window manager
# holds its map. On the root the daemon takes the input: a click or a move leaves it
# running.
set -u
zintra=$1 check=$2
source "$(dirname "$0")/../shell/test-lib.sh"
source "$(dirname "$0")/xvfb.sh"
make_work_dir
start_xvfb -screen 0 1024x768x24

for how in destroy term int; do
  out=$("$check" --size 800x600 --end "$how" -- "$zintra" --count 5 2>&1) || fail "$how: $out"
done

# ends_within PID WHAT WANT: PID must end within 3 s with status WANT (128 + N: by signal N).
ends_within() {
  local pid=$1 what=$2 want=$3 waited status
  for waited in $(seq 30); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    kill -9 "$pid"; wait "$pid"
    fail "$what: zintra did not end within 3 s"
    return
  fi
  wait "$pid"
  status=$?
  [ $status -eq "$want" ] || fail "$what: status $status, expected $want"
}

# Its own window, found by its title; keys go to the window itself. Modifiers alone
# (Meta_L is Shift+Alt_L's symbol here; Hyper_L sits on a key with no first symbol;
# ISO_Level5_Shift is given a key of its own) must leave it running.
xmodmap -e "keycode 248 = ISO_Level5_Shift" 2>/dev/null || fail "xmodmap could not map ISO_Level5_Shift"
modifiers=(Shift_L Shift_R Control_L Control_R Alt_L Alt_R Meta_L Meta_R Super_L Super_R Hyper_L Caps_Lock Num_Lock
  ISO_Level3_Shift ISO_Level5_Shift Mode_switch)
own_window_ends() {
  local what=$1 pid window key
  "$zintra" --count 2 &
  pid=$!
  window=$(timeout 10 xdotool search --sync --name '^Zintra$' | head -n1)
  if [ -z "$window" ]; then
    kill "$pid"; wait "$pid"
    fail "$what: no window titled Zintra"
    return
  fi
  case $what in
    close) "$check" --close "$window" ;;
    modifiers-then-key)
      for key in "${modifiers[@]}"; do
        xdotool key --window "$window" "$key" 2>/dev/null
        sleep 0.1
        kill -0 "$pid" 2>/dev/null || { fail "$key alone ended zintra"; wait "$pid"; return; }
      done
      sleep 0.3
      kill -0 "$pid" 2>/dev/null || { fail "a modifier alone ended zintra"; wait "$pid"; return; }
      xdotool key --window "$window" ctrl+a 2>/dev/null ;;
    button) xdotool mousemove 320 240 click 1 ;;
    right-button) xdotool mousemove 330 240 click 3 ;;
    wheel) xdotool mousemove 320 250 click 5 ;;
    pointer)
      # The first position seen is the start; 2 + 1 pixels away is a resting hand.
      xdotool mousemove 300 200
      sleep 0.2
      xdotool mousemove 302 201
      sleep 0.5
      kill -0 "$pid" 2>/dev/null || { fail "3 pixels of pointer travel ended zintra"; wait "$pid"; return; }
      xdotool mousemove 304 202 ;;
    *) xdotool key --window "$window" "$what" 2>/dev/null ;;
  esac
  ends_within "$pid" "own window, $what" 0
}
own_window_ends modifiers-then-key
own_window_ends close
own_window_ends space
own_window_ends button
own_window_ends right-button
own_window_ends wheel
own_window_ends pointer

# On the root a click and a long move change nothing: no input is taken there.
"$zintra" --root --count 2 &
pid=$!
sleep 0.5
xdotool mousemove 100 100 click 1
xdotool mousemove 600 500 click 3
sleep 0.5
if kill -0 "$pid" 2>/dev/null; then
  kill -TERM "$pid"
  ends_within "$pid" "root, after input" 143
else
  wait "$pid"
  fail "input on the root ended zintra (status $?)"
fi

# Started with SIGINT ignored, as a shell starts a background job: SIGINT leaves it
# running, SIGTERM still ends it.
bash -c 'trap "" INT; exec "$0" --count 2' "$zintra" &
pid=$!
sleep 1
kill -INT "$pid"
sleep 0.5
if kill -0 "$pid" 2>/dev/null; then
  kill -TERM "$pid"
  ends_within "$pid" "SIGINT ignored, then SIGTERM" 143
else
  wait "$pid"
  fail "started with SIGINT ignored, SIGINT ended zintra (status $?)"
fi

# A window manager that never grants the map, as twm's interactive placement holds it
# until a click (grabbing the server meanwhile), or one that grabs the server while
# zintra draws: zintra waits, idle, and still ends on each of these within 3 s.
holder=""
stop_at_exit holder
held_window_ends() {
  local mode=$1 how=$2 want=$3 pid window ticks waited
  rm -f "$work/held"  # not last case's lines, read before the new holder's shell truncates it
  "$check" --window-manager "$mode" > "$work/held" 2>&1 &
  holder=$!
  for waited in $(seq 50); do
    grep -q '^holding$' "$work/held" && break
    sleep 0.1
  done
  # A script's background job starts with SIGINT ignored, and zintra would keep it so.
  env --default-signal=INT "$zintra" --count 2 &
  pid=$!
  for waited in $(seq 50); do
    grep -q '^map-request' "$work/held" && break
    sleep 0.1
  done
  window=$(sed -n 's/^map-request //p' "$work/held")
  if [ -z "$window" ]; then
    kill -9 "$pid"; wait "$pid"
    fail "$mode, $how: zintra never asked for its window to be mapped: $(cat "$work/held")"
  else
    # A second of waiting: it sleeps instead of spinning (clock ticks of 10 ms).
    sleep 1
    ticks=$(awk '{print $14 + $15}' "/proc/$pid/stat")
    [ "$ticks" -le 20 ] || fail "$mode, $how: $ticks clock ticks of CPU in a second of waiting"
    case $how in
      SIGINT) kill -INT "$pid" ;;
      SIGTERM) kill -TERM "$pid" ;;
      close) "$check" --close "$window" ;;
      destroy) "$check" --destroy "$window" ;;
    esac
    ends_within "$pid" "$mode, $how" "$want"
  fi
  kill "$holder"; wait "$holder" 2>/dev/null
  holder=""
}
for how in "SIGINT 130" "SIGTERM 143" "close 0" "destroy 0"; do
  # shellcheck disable=SC2086
  held_window_ends hold $how
done
held_window_ends hold-grabbed SIGINT 130
held_window_ends hold-grabbed SIGTERM 143
held_window_ends grab-after-map SIGTERM 143

finish "window destroyed, SIGTERM, SIGINT, a key (${#modifiers[@]} modifiers alone not), the close button," \
  "buttons, the wheel and pointer travel beyond 4 pixels (not 3) end zintra; input on the root does not;" \
  "also while its map is held, and on a grabbed server; an ignored SIGINT stays so"
