#!/usr/bin/env bash
# zintra's own window names itself as xprop reads it: WM_CLASS, _NET_WM_NAME,
# _NET_WM_PID, WM_CLIENT_MACHINE, and _NET_WM_ICON holding the pixels of the art
# pipeline's icon as ImageMagick decodes it (alpha from its mask).
set -u
zintra=$1 icon=$2
source "$(dirname "$0")/../shell/test-lib.sh"
source "$(dirname "$0")/xvfb.sh"
make_work_dir
start_xvfb -screen 0 800x600x24

"$zintra" --count 1 &
pid=$!
stop_at_exit pid
window=$(timeout 10 xdotool search --sync --name '^Zintra$' | head -n1)
[ -n "$window" ] || die "no window titled Zintra"

# property | what xprop must print for it
expected=(
  "WM_CLASS|WM_CLASS(STRING) = \"zintra\", \"Zintra\""
  "_NET_WM_NAME|_NET_WM_NAME(UTF8_STRING) = \"Zintra\""
  "_NET_WM_PID|_NET_WM_PID(CARDINAL) = $pid"
  "WM_CLIENT_MACHINE|WM_CLIENT_MACHINE(STRING) = \"$(uname -n)\""
)
for entry in "${expected[@]}"; do
  IFS='|' read -r property want <<< "$entry"
  got=$(xprop -id "$window" "$property")
  [ "$got" = "$want" ] || fail "$property: '$got', expected '$want'"
done

# The icon as numbers (width, height, then 0xAARRGGBB row by row), against the .ico.
xprop -id "$window" -notype -f _NET_WM_ICON 32c _NET_WM_ICON | sed 's/^_NET_WM_ICON = //' | tr -d ' ' | tr ',' '\n' \
  > "$work/window-icon"
size=$(identify -format '%w\n%h\n' "$icon" | head -n2)
{
  echo "$size"
  convert "$icon" -depth 8 rgba:- | od -An -v -tu1 -w4 |
    awk '{ printf "%.0f\n", $4 * 16777216 + $1 * 65536 + $2 * 256 + $3 }'
} > "$work/ico-icon"
if ! cmp -s "$work/window-icon" "$work/ico-icon"; then
  fail "_NET_WM_ICON differs from $icon: $(diff "$work/window-icon" "$work/ico-icon" | head -n 6 | tr '\n' ' ')"
fi

finish "WM_CLASS, _NET_WM_NAME, _NET_WM_PID, WM_CLIENT_MACHINE and the icon's $(wc -l < "$work/ico-icon") numbers"
