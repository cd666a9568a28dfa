# Sourced after tests/shell/test-lib.sh by the Wayland tests: headless sway and weston,
# each in a folder of its own with its own runtime folder and socket.
#
#   start_sway DIR N "output HEADLESS-1 mode 800x600 position 0 0" ...
#   start_weston DIR WIDTH HEIGHT SCALE [pixman|gl]
#   wait_compositor DIR           # until its socket is there; dies after 10 s
#   on DIR COMMAND...             # runs COMMAND as a client of that compositor
#   client_env DIR                # the same as an env command in ${client_env[@]}
#
# sway refuses to run as root, so it runs as a bare uid of its own, in a runtime folder
# owned by that uid with mode 0700; clients run as root with the same XDG_RUNTIME_DIR.
wayland_uid=${ZINTRA_WAYLAND_TEST_UID:-47110}

compositor_folder() {
  local dir=$1
  mkdir -p "$dir/run"
  chmod 0755 "$dir" "$(dirname "$dir")"
  chmod 0700 "$dir/run"
  chown "$wayland_uid:$wayland_uid" "$dir/run"
}

start_sway() {
  local dir=$1 outputs=$2
  shift 2
  compositor_folder "$dir"
  {
    echo "xwayland disable"
    echo "default_border none"
    printf '%s\n' "$@"
  } >"$dir/sway.conf"
  chmod 0644 "$dir/sway.conf"
  env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin WLR_BACKENDS=headless WLR_RENDERER=pixman \
    WLR_HEADLESS_OUTPUTS="$outputs" WLR_LIBINPUT_NO_DEVICES=1 HOME="$dir/run" XDG_RUNTIME_DIR="$dir/run" \
    setpriv --reuid="$wayland_uid" --regid="$wayland_uid" --clear-groups sway -c "$dir/sway.conf" \
    >"$dir/compositor.log" 2>&1 &
  echo $! >"$dir/compositor.pid"
  add_cleanup "kill $! 2>/dev/null; wait $! 2>/dev/null"
}

# weston has no layer shell and no seat: the xdg fallback, ended only by a signal. It
# renders with pixman or with GL (Mesa's llvmpipe); the pixman renderer's screenshots
# take an XRGB buffer's unused byte for alpha.
start_weston() {
  local dir=$1 width=$2 height=$3 scale=$4 renderer=${5:-gl}
  compositor_folder "$dir"
  env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME="$dir/run" XDG_RUNTIME_DIR="$dir/run" \
    setpriv --reuid="$wayland_uid" --regid="$wayland_uid" --clear-groups \
    weston --backend=headless-backend.so --use-"$renderer" --width="$width" --height="$height" --scale="$scale" \
    --socket=wayland-weston --idle-time=0 --no-config --debug \
    >"$dir/compositor.log" 2>&1 &
  echo $! >"$dir/compositor.pid"
  add_cleanup "kill $! 2>/dev/null; wait $! 2>/dev/null"
}

# sway 1.7 picks its socket's name itself: the one that appears in the runtime folder.
wait_compositor() {
  local dir=$1 k socket
  for ((k = 0; k < 200; k++)); do
    socket=$(cd "$dir/run" && ls -1 wayland-* 2>/dev/null | grep -v '\.lock$' | head -n1)
    if [ -n "$socket" ]; then
      if [ ! -f "$dir/sway.conf" ] || ls "$dir/run"/sway-ipc.*.sock >/dev/null 2>&1; then
        echo "$socket" >"$dir/socket"
        return 0
      fi
    fi
    kill -0 "$(cat "$dir/compositor.pid")" 2>/dev/null || break
    sleep 0.05
  done
  cat "$dir/compositor.log" >&2
  die "the compositor in $dir did not start"
}

# client_env DIR sets client_env to the env command that makes a client of that
# compositor; started in the background with it, $! is the client's own process.
client_env() {
  local ipc
  ipc=$(ls "$1/run"/sway-ipc.*.sock 2>/dev/null | head -n1)
  client_env=(env XDG_RUNTIME_DIR="$1/run" WAYLAND_DISPLAY="$(cat "$1/socket")" SWAYSOCK="$ipc")
}

on() {
  local dir=$1
  shift
  client_env "$dir"
  "${client_env[@]}" "$@"
}

# Waits until the file holds a line matching the pattern (a client's readiness); 10 s.
wait_for_line() {
  local file=$1 pattern=$2 k
  for ((k = 0; k < 200; k++)); do
    grep -q -- "$pattern" "$file" 2>/dev/null && return 0
    sleep 0.05
  done
  return 1
}

# run_saver DIR ARGS...: zintra-wayland ($wayland) with ARGS as a client of DIR's
# compositor, in the background; its status goes to DIR/status once it ends, its pid to
# DIR/saver.pid.
run_saver() {
  local dir=$1
  shift
  (
    on "$dir" "$wayland" "$@" >"$dir/saver.log" 2>&1
    echo $? >"$dir/status"
  ) &
  sleep 0.05
  pgrep -P $! >"$dir/saver.pid" || true
  add_cleanup "kill \$(cat '$dir/saver.pid') 2>/dev/null"
}

# status_of DIR [SECONDS]: the status the saver of DIR ended with within SECONDS
# (default 5), or "running".
status_of() {
  local dir=$1 k
  for ((k = 0; k < ${2:-5} * 20; k++)); do
    [ -s "$dir/status" ] && { cat "$dir/status"; return; }
    sleep 0.05
  done
  echo running
}
