#!/usr/bin/env bash
# zintra's bad command lines: status 2 and a message naming the problem, before any
# display is opened; without a display, status 1 and a message saying so; --help
# documents every option; --version gives the project's version.
set -u
zintra=$1 version=$2
source "$(dirname "$0")/../shell/test-lib.sh"
make_work_dir
# part of the message | options (words; '' is an empty argument)
cases=(
  "unknown option '--bogus'|--bogus"
  "unknown option 'root'|root"
  "unknown option '-'|-"
  "unknown option '--no-all-kinds'|--no-all-kinds"
  "--trail takes no value|--trail=1"
  "unknown option '--bogus=2'|--bogus=2"
  "--count '21': expected a number of pictures|--count=21"
  "-count '': expected|-count="
  "--count needs a value|--count"
  "--count '0': expected a number of pictures from 1 to 20|--count 0"
  "--count '21'|--count 21"
  "--count '-1'|--count -1"
  "--count '': expected|--count ''"
  "-count '5x'|-count 5x"
  "--kinds '0': expected a mask enabling at least one kind|--kinds 0"
  "--kinds '0x1000': expected a mask enabling at least one kind|--kinds 0x1000"
  "--kinds '0x2000': expected a mask from 0x001 to 0x1fff|--kinds 0x2000"
  "--kinds '8192'|--kinds 8192"
  "--kinds '0x'|--kinds 0x"
  "--window-id '0': expected a window id|--window-id 0"
  "--window-id '0x100000000'|--window-id 0x100000000"
  "--window-id 'abc'|--window-id abc"
  "--window-id needs a value|--root --window-id"
  "--seed '4294967296'|--seed 4294967296"
  "--seed '0x10': expected a whole number|--seed 0x10"
  "--frames '0': expected a number of frames|--frames 0"
  "--frames '99999999999999999999'|--frames 99999999999999999999"
  "--display '': expected a display name|--display ''"
  "--count '30'|--count 5 --trail --count 30"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r message words <<< "$entry"
  eval "set -- $words"
  # No display at all: a bad command line is found before one is opened.
  expect_exit "[$words]" 2 "zintra: $message" env -u DISPLAY -u XSCREENSAVER_WINDOW "$zintra" "$@" &&
    check "[$words] no pointer to --help: $(head -c 200 "$work/stderr")" grep -qF "Try 'zintra --help'" "$work/stderr"
done
# A window id in the environment is read as strictly as the option.
env -u DISPLAY XSCREENSAVER_WINDOW=0x12zz "$zintra" --count 2 > /dev/null 2> "$work/stderr"
status=$?
if [ $status -ne 2 ] || ! grep -qF "\$XSCREENSAVER_WINDOW '0x12zz'" "$work/stderr"; then
  fail "[XSCREENSAVER_WINDOW=0x12zz] status $status, $(head -c 200 "$work/stderr")"
fi
check "--help did not succeed" "$zintra" --help > "$work/help" 2>&1
for option in --root --window-id --display --count --kinds --KIND --all-kinds --trail --logo --seed --frames --version \
  --help; do
  check "--help does not document $option" grep -q -- "^  $option[ ,]" "$work/help"
done
for words in "--version" "-version" "--count 3 --version"; do
  # shellcheck disable=SC2086
  env -u DISPLAY "$zintra" $words > "$work/stdout" 2> "$work/stderr"
  status=$?
  if [ $status -ne 0 ] || [ "$(cat "$work/stdout")" != "zintra $version" ] || [ -s "$work/stderr" ]; then
    fail "[$words] status $status, printed '$(head -c 200 "$work/stdout")', expected 'zintra $version'"
  fi
done
# No display to open: said plainly, with status 1, for an empty DISPLAY as for none.
for display_setting in "-u DISPLAY" "DISPLAY="; do
  # shellcheck disable=SC2086
  env -u XSCREENSAVER_WINDOW $display_setting "$zintra" --frames 1 > /dev/null 2> "$work/stderr"
  status=$?
  if [ $status -ne 1 ] || ! grep -q "^zintra: DISPLAY is not set" "$work/stderr"; then
    fail "[env $display_setting] status $status, $(head -c 200 "$work/stderr")"
  fi
done
finish "${#cases[@]} bad command lines, a bad \$XSCREENSAVER_WINDOW, --help, --version and no DISPLAY"
