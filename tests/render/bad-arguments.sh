#!/usr/bin/env bash
# Bad command lines: exit status 2 (1 for an unwritable file), a message naming the
# problem on stderr, no crash and no file left behind. Also checks --help, and that
# --version prints the project's version (the second argument).
set -u
render=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out="--out $work/x.png"
seventeen=$(for i in $(seq 0 16); do printf '640x480%+d+0,' $((i * 640)); done)
seventeen=${seventeen%,}
wide=$(for i in $(seq 0 4); do printf '16384x480%+d+0,' $((i * 16384)); done)
wide=${wide%,}
# status | part of the message | options (words; '' is an empty argument)
cases=(
  "2|nothing to write|--seed 3"
  "2|unknown option '--bogus'|--bogus 1 $out"
  "2|unknown option 'render'|render $out"
  "2|--size needs a value|$out --size"
  "2|--size '640': expected WxH|--size 640 $out"
  "2|--size '0x480'|--size 0x480 $out"
  "2|--size '9000x480'|--size 9000x480 $out"
  "2|--size '-640x480'|--size -640x480 $out"
  "2|--size '640x480x2'|--size 640x480x2 $out"
  "2|--size '8193x480'|--size 8193x480 $out"
  "2|--size '640x8193'|--size 640x8193 $out"
  "2|--size 'x480'|--size x480 $out"
  "2|--size '640x'|--size 640x $out"
  "2|--size ''|--size '' $out"
  "2|--size ' 640x480'|--size ' 640x480' $out"
  "2|--size '0x10x480'|--size 0x10x480 $out"
  "2|--size '99999999999x480'|--size 99999999999x480 $out"
  "2|--seed '-1'|--seed -1 $out"
  "2|--seed ''|--seed '' $out"
  "2|--seed '0x10'|--seed 0x10 $out"
  "2|--seed '+5'|--seed +5 $out"
  "2|--seed '4294967296'|--seed 4294967296 $out"
  "2|--seed '12abc'|--seed 12abc $out"
  "2|--seed '99999999999999999999999'|--seed 99999999999999999999999 $out"
  "2|--count '0'|--count 0 $out"
  "2|--count '21'|--count 21 $out"
  "2|--count '': expected a number|--count '' $out"
  "2|--count '-1'|--count -1 $out"
  "2|--count '1.5'|--count 1.5 $out"
  "2|--count ' 5'|--count ' 5' $out"
  "2|--count '0x5'|--count 0x5 $out"
  "2|--count '99999999999999999999'|--count 99999999999999999999 $out"
  "2|--kinds '0': expected a mask enabling at least one kind|--kinds 0 $out"
  "2|--kinds '0x1000': expected a mask enabling at least one kind|--kinds 0x1000 $out"
  "2|--kinds '0x2000': expected a mask from 0x001 to 0x1fff|--kinds 0x2000 $out"
  "2|--kinds '8192'|--kinds 8192 $out"
  "2|--kinds '0x'|--kinds 0x $out"
  "2|--kinds '0xg1'|--kinds 0xg1 $out"
  "2|--kinds '-1'|--kinds -1 $out"
  "2|--kinds ''|--kinds '' $out"
  "2|--kinds '0x1fff0'|--kinds 0x1fff0 $out"
  "2|--kinds '0xffffffffffffffffff'|--kinds 0xffffffffffffffffff $out"
  "2|--trail '2': expected 0 or 1|--trail 2 $out"
  "2|--logo 'yes': expected 0 or 1|--logo yes $out"
  "2|--trail '': expected 0 or 1|--trail '' $out"
  "2|--trail '01': expected 0 or 1|--trail 01 $out"
  "2|--logo ' 1': expected 0 or 1|--logo ' 1' $out"
  "2|--logo '2': expected 0 or 1|--logo 2 $out"
  "2|--ticks '0'|--ticks 0 $out"
  "2|--ticks '10000001'|--ticks 10000001 $out"
  "2|--ticks ''|--ticks '' $out"
  "2|--ticks '-5'|--ticks -5 $out"
  "2|--ticks '1e3'|--ticks 1e3 $out"
  "2|--from '0'|--gif $work/x.gif --from 0"
  "2|--from '10000001'|--gif $work/x.gif --from 10000001"
  "2|--to '0'|--gif $work/x.gif --to 0"
  "2|--to 'end'|--gif $work/x.gif --to end"
  "2|--every ''|--gif $work/x.gif --every ''"
  "2|--every '-3'|--gif $work/x.gif --every -3"
  "2|--to must not be before --from|--gif $work/x.gif --from 5 --to 4"
  "2|apply only with --gif|--from 3 $out"
  "2|--every '0'|--gif $work/x.gif --every 0"
  "2|--every '101'|--gif $work/x.gif --every 101"
  "2|more than 2000 frames|--gif $work/x.gif --from 1 --to 5000"
  "2|--scale '0': expected a whole number from 1 to 4|--scale 0 $out"
  "2|--scale '5': expected a whole number from 1 to 4|--scale 5 $out"
  "2|--scale ''|--scale '' $out"
  "2|--scale '2x'|--scale 2x $out"
  "2|--scale needs a value|$out --scale"
  "2|--monitors needs a value|$out --monitors"
  "2|--monitors '': expected monitors as WxH+X+Y|--monitors '' $out"
  "2|('1024x768' is not one)|--monitors 1024x768 $out"
  "2|('1024x768+0' is not one)|--monitors 1024x768+0 $out"
  "2|('1024x768+0+0+0' is not one)|--monitors 1024x768+0+0+0 $out"
  "2|('1024x768+0 +0' is not one)|--monitors '1024x768+0 +0' $out"
  "2|('1024x768++0+0' is not one)|--monitors 1024x768++0+0 $out"
  "2|('1024x768+0x+0' is not one)|--monitors 1024x768+0x+0 $out"
  "2|('1024x768+1e3+0' is not one)|--monitors 1024x768+1e3+0 $out"
  "2|('1024+0+0' is not one)|--monitors 1024+0+0 $out"
  "2|('0x768+0+0' is not one)|--monitors 0x768+0+0 $out"
  "2|('16385x768+0+0' is not one)|--monitors 16385x768+0+0 $out"
  "2|('1024x16385+0+0' is not one)|--monitors 1024x16385+0+0 $out"
  "2|('' is not one)|--monitors 1024x768+0+0, $out"
  "2|('' is not one)|--monitors 1024x768+0+0,,1024x768+1024+0 $out"
  "2|('640x480+2147483008+0' is not one)|--monitors 640x480+2147483008+0 $out"
  "2|('640x480-2147483649+0' is not one)|--monitors 640x480-2147483649+0 $out"
  "2|monitors 1 and 2 overlap|--monitors 1920x1080+0+0,1280x1024-1279+56 $out"
  "2|monitors 2 and 3 overlap|--monitors 640x480+0+0,640x480+640+0,640x480+1279+479 $out"
  "2|monitors 1 and 2 overlap|--monitors 640x480+0+0,640x480+0+0 $out"
  "2|at most 16 monitors|--monitors $seventeen $out"
  "2|bounding box, 16384x4576, has more than 67108864 pixels|--monitors 16384x4096+0+0,640x480+0+4096 $out"
  "2|bounding box, 100640x100480, has more|--monitors 640x480+0+0,640x480+100000+100000 $out"
  "2|monitor 2 (639x480+1920+0) at --scale 1 would run a 639x480 canvas, below 640x480|--monitors 1920x1080+0+0,639x480+1920+0 $out"
  "2|monitor 1 (1280x958+0+0) at --scale 2 would run a 640x479 canvas, below 640x480|--monitors 1280x958+0+0 --scale 2 $out"
  "2|monitor 1 (2556x1920-2556-1920) at --scale 4 would run a 639x480 canvas|--scale 4 --monitors 2556x1920-2556-1920 $out"
  "2|--size 1000x700 at --scale 2 would run a 500x350 canvas, below 640x480|--size 1000x700 --scale 2 $out"
  "2|--size 640x480 at --scale 4 would run a 160x120 canvas|--scale 4 $out"
  "2|--size and --monitors exclude each other|--size 1024x768 --monitors 1024x768+0+0 $out"
  "2|--size and --monitors exclude each other|--monitors 1024x768+0+0 --size 1024x768 $out"
  "2|a GIF holds at most 65535 pixels a side, the screen is 81920x480|--monitors $wide --gif $work/x.gif --to 2"
  "2|--out '': expected a file name|--out ''"
  "2|--gif '': expected a file name|--gif ''"
  "2|--out needs a value|--seed 3 --out"
  "2|--gif needs a value|$out --gif"
  "1|Is a directory|--out $work"
  "1|x.png: No such file or directory|--out $work/missing/x.png"
  "1|x.gif: |--gif $work/missing/x.gif --to 2"
)
failures=0
for entry in "${cases[@]}"; do
  IFS='|' read -r want message words <<< "$entry"
  eval "set -- $words"
  "$render" "$@" > "$work/stdout" 2> "$work/stderr"
  status=$?
  problem=""
  if [ $status -ne "$want" ]; then
    problem="exit status $status, expected $want"
  elif ! grep -qF -- "$message" "$work/stderr"; then
    problem="message lacks \"$message\": $(head -c 200 "$work/stderr")"
  elif [ -e "$work/x.png" ] || [ -e "$work/x.gif" ]; then
    problem="an output file was written"
  fi
  rm -f "$work/x.png" "$work/x.gif"
  if [ -n "$problem" ]; then
    echo "FAIL [$words]: $problem" >&2
    failures=$((failures + 1))
  fi
done
# --help succeeds, writes to stdout and documents every option the tool accepts.
if ! "$render" --help > "$work/help" 2>&1; then
  echo "FAIL: --help did not succeed" >&2
  failures=$((failures + 1))
fi
for option in --size --monitors --scale --seed --count --kinds --trail --logo --ticks --out --gif --from --to --every --help --version; do
  if ! grep -q -- "^  $option " "$work/help"; then
    echo "FAIL: --help does not document $option" >&2
    failures=$((failures + 1))
  fi
done
printed=$("$render" --version 2>&1)
if [ "$printed" != "zintra-render $version" ]; then
  echo "FAIL: --version printed '$printed', expected 'zintra-render $version'" >&2
  failures=$((failures + 1))
fi
[ $failures -eq 0 ] && echo "ok   ${#cases[@]} bad command lines, --help and --version"
exit $((failures != 0))
