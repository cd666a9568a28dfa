#!/usr/bin/env bash
# zintra-wayland's bad command lines, the X11-only options among them, $WAYLAND_DISPLAY
# unset and no compositor at it: status 2 and a message naming the problem. --help
# documents the options; --version gives the project's version.
set -u
source "$(dirname "$0")/../shell/test-lib.sh"
wayland=$1 version=$2
make_work_dir
export XDG_RUNTIME_DIR=$work
# part of the message | options (words)
cases=(
  "unknown option '--bogus'|--bogus"
  "--count '21': expected a number of pictures|--count 21"
  "--count needs a value|--count"
  "--kinds '0': expected a mask enabling at least one kind|--kinds 0"
  "--scale '5': expected a scale from 1 to 4|--scale 5"
  "--frames '0': expected a number of frames|--frames 0"
  "--trail takes no value|--trail=1"
  "--root is an option of zintra only; zintra-wayland does not take it|--root"
  "-root is an option of zintra only|-root"
  "--window-id is an option of zintra only|--window-id 0x400001"
  "--display is an option of zintra only|--display :0"
  "--visual is an option of zintra only|--visual default"
  "--mono is an option of zintra only|--mono"
)
for entry in "${cases[@]}"; do
  expected=${entry%%|*}
  read -r -a args <<<"${entry#*|}"
  WAYLAND_DISPLAY=wayland-none "$wayland" "${args[@]}" >"$work/out" 2>"$work/err"
  status=$?
  [ "$status" -eq 2 ] || fail "${args[*]}: status $status, expected 2"
  grep -qF -- "$expected" "$work/err" || fail "${args[*]}: message '$(cat "$work/err")' lacks '$expected'"
  [ -s "$work/out" ] && fail "${args[*]}: wrote to stdout"
done

# Where there is no compositor.
env -u WAYLAND_DISPLAY -u WAYLAND_SOCKET "$wayland" --seed 1 >"$work/out" 2>"$work/err"
status=$?
[ "$status" -eq 2 ] || fail "WAYLAND_DISPLAY unset: status $status, expected 2"
grep -q "WAYLAND_DISPLAY is not set" "$work/err" || fail "WAYLAND_DISPLAY unset: message '$(cat "$work/err")'"
WAYLAND_DISPLAY=wayland-none "$wayland" >"$work/out" 2>"$work/err"
status=$?
[ "$status" -eq 2 ] || fail "no compositor: status $status, expected 2"
grep -q "no Wayland compositor answers at WAYLAND_DISPLAY 'wayland-none'" "$work/err" ||
  fail "no compositor: message '$(cat "$work/err")'"

"$wayland" --help >"$work/out" 2>&1 || fail "--help: status $?"
for option in --count --kinds --trail --logo --scale --seed --frames --help --version; do
  grep -q -- "$option" "$work/out" || fail "--help does not mention $option"
done
"$wayland" --version >"$work/out" 2>&1 || fail "--version: status $?"
[ "$(cat "$work/out")" = "zintra-wayland $version" ] || fail "--version says '$(cat "$work/out")'"
finish
