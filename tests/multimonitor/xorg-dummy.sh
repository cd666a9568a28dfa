#!/usr/bin/env bash
# A multi-monitor X display for tests: Xorg with the dummy video driver, whose RandR
# outputs DUMMY0..DUMMY15 xrandr can lay out freely (Xvfb puts every head at 0,0).
#
# Sourced, it gives
#   start_xorg_dummy        start a server on a display it picks itself; sets DISPLAY
#   apply_layout LAYOUT     lay the monitors out (see below)
#   stop_xorg_dummy         stop the server and remove its files
# Run, `xorg-dummy.sh LAYOUT COMMAND [ARGS...]` runs the command on a server with that
# layout and stops the server afterwards, e.g. `xorg-dummy.sh 1920x1080+0+0,1920x1080+1920+0 bash`.
#
# A layout is written in Windows' coordinates, WxH+X+Y[,WxH+X+Y...]: the first monitor
# is the primary and lies at +0+0, the others around it (negative positions allowed),
# none overlapping. X root positions are never negative, so every monitor is placed at
# its Windows position minus the layout's top-left corner (layout_shift_x/_y, set by
# apply_layout); monitor i goes on output DUMMYi, the first is RandR's primary, and the
# outputs the layout does not use are off. Xorg runs as root here.
source "$(dirname "${BASH_SOURCE[0]}")/../shell/test-lib.sh"

xorg_dummy_dir=""
xorg_dummy_pid=""
xorg_dummy_modes=" "
layout_shift_x=0
layout_shift_y=0

# The driver's 16 outputs, and a frame buffer no layout may outgrow.
xorg_dummy_outputs=16
xorg_dummy_max_width=8192
xorg_dummy_max_height=4096

write_xorg_dummy_config() {
  cat >"$1" <<EOF
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoEnableDevices" "false"
  Option "DontVTSwitch" "true"
  Option "AllowMouseOpenFail" "true"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 512000
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual $xorg_dummy_max_width $xorg_dummy_max_height
  EndSubSection
EndSection
EOF
}

start_xorg_dummy() {
  if [ "$(id -u)" -ne 0 ]; then
    echo "xorg-dummy: Xorg with the dummy driver needs root here" >&2
    return 1
  fi
  xorg_dummy_dir=$(mktemp -d /tmp/zintra-xorg-dummy.XXXXXX)
  write_xorg_dummy_config "$xorg_dummy_dir/xorg.conf"
  : >"$xorg_dummy_dir/display"
  # -sharevts: take no virtual terminal of its own, so several servers can run at once.
  Xorg -displayfd 3 -config "$xorg_dummy_dir/xorg.conf" -logfile "$xorg_dummy_dir/xorg.log" \
    -noreset -nolisten tcp -novtswitch -sharevts \
    3>"$xorg_dummy_dir/display" </dev/null >"$xorg_dummy_dir/stderr" 2>&1 &
  xorg_dummy_pid=$!
  local _
  for _ in $(seq 100); do
    [ -s "$xorg_dummy_dir/display" ] && break
    kill -0 "$xorg_dummy_pid" 2>/dev/null || break
    sleep 0.1
  done
  if ! [ -s "$xorg_dummy_dir/display" ]; then
    echo "xorg-dummy: Xorg did not start: $(grep -h '(EE)' "$xorg_dummy_dir/xorg.log" "$xorg_dummy_dir/stderr" 2>/dev/null | tail -n 5)" >&2
    stop_xorg_dummy
    return 1
  fi
  DISPLAY=":$(head -n1 "$xorg_dummy_dir/display")"
  export DISPLAY
  xorg_dummy_modes=" "
}

stop_xorg_dummy() {
  if [ -n "$xorg_dummy_pid" ]; then
    kill "$xorg_dummy_pid" 2>/dev/null
    local _
    for _ in $(seq 50); do
      kill -0 "$xorg_dummy_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -9 "$xorg_dummy_pid" 2>/dev/null
    wait "$xorg_dummy_pid" 2>/dev/null
    xorg_dummy_pid=""
  fi
  [ -n "$xorg_dummy_dir" ] && rm -rf "$xorg_dummy_dir"
  xorg_dummy_dir=""
}
add_cleanup stop_xorg_dummy

# A mode of that size with a 60 Hz refresh, made once per server; its name goes to
# xorg_dummy_mode.
xorg_dummy_mode=""
ensure_mode() {
  local width=$1 height=$2
  xorg_dummy_mode="zintra-${1}x${2}"
  case "$xorg_dummy_modes" in *" $xorg_dummy_mode "*) return 0 ;; esac
  local clock=$(((width + 32) * (height + 4) * 60))
  xrandr --newmode "$xorg_dummy_mode" "$((clock / 1000000)).$(printf %06d $((clock % 1000000)))" \
    "$width" $((width + 8)) $((width + 16)) $((width + 32)) \
    "$height" $((height + 1)) $((height + 2)) $((height + 4)) +hsync +vsync || return 1
  xorg_dummy_modes="$xorg_dummy_modes$xorg_dummy_mode "
}

# Reads and checks a layout into layout_widths, layout_heights, layout_xs, layout_ys
# (Windows coordinates) and layout_box (the X root's size, WxH); sets the shift.
layout_widths=() layout_heights=() layout_xs=() layout_ys=() layout_box=""
parse_layout() {
  local layout=$1 item
  local -a items=() widths=() heights=() xs=() ys=()
  IFS=, read -r -a items <<<"$layout"
  [ "${layout: -1}" = , ] && items+=("")
  for item in "${items[@]}"; do
    if ! [[ $item =~ ^([0-9]{1,5})x([0-9]{1,5})([+-][0-9]{1,5})([+-][0-9]{1,5})$ ]]; then
      echo "xorg-dummy: \"$item\" in $layout is not WxH+X+Y" >&2
      return 1
    fi
    widths+=($((10#${BASH_REMATCH[1]}))) heights+=($((10#${BASH_REMATCH[2]})))
    xs+=($((${BASH_REMATCH[3]:0:1}10#${BASH_REMATCH[3]:1}))) ys+=($((${BASH_REMATCH[4]:0:1}10#${BASH_REMATCH[4]:1})))
  done
  local count=${#widths[@]} i j
  if [ "$count" -eq 0 ]; then
    echo "xorg-dummy: the layout names no monitor" >&2
    return 1
  fi
  if [ "$count" -gt "$xorg_dummy_outputs" ]; then
    echo "xorg-dummy: $count monitors, the dummy driver has $xorg_dummy_outputs outputs" >&2
    return 1
  fi
  if [ "${xs[0]}" -ne 0 ] || [ "${ys[0]}" -ne 0 ]; then
    echo "xorg-dummy: the first monitor is the primary and lies at +0+0 ($layout)" >&2
    return 1
  fi
  local left=0 top=0 right=0 bottom=0
  for ((i = 0; i < count; i++)); do
    if [ "${widths[i]}" -eq 0 ] || [ "${heights[i]}" -eq 0 ]; then
      echo "xorg-dummy: monitor $i of $layout has no area" >&2
      return 1
    fi
    for ((j = 0; j < i; j++)); do
      if [ "${xs[i]}" -lt $((xs[j] + widths[j])) ] && [ "${xs[j]}" -lt $((xs[i] + widths[i])) ] &&
        [ "${ys[i]}" -lt $((ys[j] + heights[j])) ] && [ "${ys[j]}" -lt $((ys[i] + heights[i])) ]; then
        echo "xorg-dummy: monitors $j and $i of $layout overlap" >&2
        return 1
      fi
    done
    [ "${xs[i]}" -lt "$left" ] && left=${xs[i]}
    [ "${ys[i]}" -lt "$top" ] && top=${ys[i]}
    [ $((xs[i] + widths[i])) -gt "$right" ] && right=$((xs[i] + widths[i]))
    [ $((ys[i] + heights[i])) -gt "$bottom" ] && bottom=$((ys[i] + heights[i]))
  done
  if [ $((right - left)) -gt $xorg_dummy_max_width ] || [ $((bottom - top)) -gt $xorg_dummy_max_height ]; then
    echo "xorg-dummy: $layout spans $((right - left))x$((bottom - top)), more than ${xorg_dummy_max_width}x$xorg_dummy_max_height" >&2
    return 1
  fi
  layout_shift_x=$((-left)) layout_shift_y=$((-top))
  layout_widths=("${widths[@]}") layout_heights=("${heights[@]}") layout_xs=("${xs[@]}") layout_ys=("${ys[@]}")
  layout_box="$((right - left))x$((bottom - top))"
}

# The layout's monitors in X root coordinates, one WxH+X+Y a line, sorted.
root_geometries() {
  parse_layout "$1" || return 1
  local i
  for ((i = 0; i < ${#layout_widths[@]}; i++)); do
    echo "${layout_widths[i]}x${layout_heights[i]}+$((layout_xs[i] + layout_shift_x))+$((layout_ys[i] + layout_shift_y))"
  done | sort
}

# What RandR has active now, in the same form.
active_root_geometries() {
  xrandr --listmonitors | awk 'NR > 1 { print $3 }' | sed 's#/[0-9]*##g' | sort
}

apply_layout() {
  parse_layout "$1" || return 1
  local -a arguments=()
  local i
  for ((i = 0; i < xorg_dummy_outputs; i++)); do
    if [ "$i" -ge "${#layout_widths[@]}" ]; then
      arguments+=(--output "DUMMY$i" --off)
      continue
    fi
    ensure_mode "${layout_widths[i]}" "${layout_heights[i]}" || return 1
    # Adding a mode an output has already is refused; the outcome is the same.
    xrandr --addmode "DUMMY$i" "$xorg_dummy_mode" 2>/dev/null
    arguments+=(--output "DUMMY$i" --mode "$xorg_dummy_mode"
      --pos "$((layout_xs[i] + layout_shift_x))x$((layout_ys[i] + layout_shift_y))")
    [ "$i" -eq 0 ] && arguments+=(--primary)
  done
  xrandr --fb "$layout_box" "${arguments[@]}" || return 1
  local size
  size=$(xrandr | sed -n 's/^Screen 0:.* current \([0-9]*\) x \([0-9]*\),.*/\1x\2/p')
  if [ "$size" != "$layout_box" ] || [ "$(active_root_geometries)" != "$(root_geometries "$1")" ]; then
    echo "xorg-dummy: after $1 the root is $size with $(active_root_geometries | tr '\n' ' ')" >&2
    return 1
  fi
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -u
  if [ $# -lt 2 ]; then
    echo "usage: xorg-dummy.sh LAYOUT COMMAND [ARGS...]" >&2
    exit 2
  fi
  start_xorg_dummy || exit 1
  apply_layout "$1" || exit 2
  shift
  echo "xorg-dummy: DISPLAY=$DISPLAY, layout shifted by $layout_shift_x,$layout_shift_y" >&2
  "$@"
fi
