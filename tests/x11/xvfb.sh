# Sourced by the X11 tests: private Xvfb servers whose display numbers the servers
# pick themselves (no race with other tests), all ended when the script exits.
# start_xvfb [Xvfb options...] sets DISPLAY to the new server. -noreset: a server
# resets when its last client leaves, and a client connecting meanwhile is refused
# ("Connection reset by peer"), which tests that run one client after another meet.
source "$(dirname "${BASH_SOURCE[0]}")/../shell/test-lib.sh"
xvfb_pids=()
xvfb_dir=$(mktemp -d "${TMPDIR:-/tmp}/xvfb.XXXXXX")
stop_xvfbs() {
  local pid
  for pid in "${xvfb_pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${xvfb_pids[@]}"; do wait "$pid" 2>/dev/null; done
  xvfb_pids=()
  rm -rf "$xvfb_dir"
}
add_cleanup stop_xvfbs
start_xvfb() {
  local number_file="$xvfb_dir/display.${#xvfb_pids[@]}" waited
  : > "$number_file"
  Xvfb -displayfd 3 -nolisten tcp -noreset "$@" 3> "$number_file" > "$xvfb_dir/log" 2>&1 &
  xvfb_pids+=($!)
  for waited in $(seq 100); do
    [ -s "$number_file" ] && break
    sleep 0.1
  done
  [ -s "$number_file" ] || die "Xvfb $* did not start: $(tail -c 300 "$xvfb_dir/log")"
  export DISPLAY=":$(head -n1 "$number_file")"
}
