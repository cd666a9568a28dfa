#!/usr/bin/env bash
# Sourced: Wine on the display in DISPLAY, in the prefix WINEPREFIX. The prefix is made
# by tests/wine/wine-env.sh, so it has the Win32 tests' settings, and is booted on the
# multi-monitor display. Wine's desktop process keeps the monitors it started with
# until the prefix's wineserver ends, so every layout gets a session of its own:
#   start_wine_session      a persistent wineserver with Wine's services up
#   end_wine_session        stop every Wine process of the prefix and wait for it
#   run_windows EXE ARGS... run a program, its output into the session's log
#   windows_path PATH       the Z: path Wine programs open PATH by (printed)
# The session's state and log go into the test's work folder ($work, made first). Every
# Wine process of the prefix is stopped when the script exits (before what was set up
# earlier).
wine_session_dir=${work:?make_work_dir before sourcing wine-session.sh}
export WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
wine_session_script=$(cd "$(dirname "${BASH_SOURCE[0]}")/../wine" && pwd)/wine-env.sh
source "$(dirname "${BASH_SOURCE[0]}")/../shell/test-lib.sh"

start_wine_session() {
  ZINTRA_WINE_STATE="$wine_session_dir/wine-state" bash "$wine_session_script" setup \
    </dev/null >>"$wine_session_dir/wine.log" 2>&1
}

end_wine_session() {
  ZINTRA_WINE_STATE="$wine_session_dir/wine-state" bash "$wine_session_script" cleanup \
    </dev/null >>"$wine_session_dir/wine.log" 2>&1
  wineserver -w </dev/null >/dev/null 2>&1
}

run_windows() {
  wine "$@" </dev/null >>"$wine_session_dir/wine.log" 2>&1
}

add_cleanup end_wine_session

windows_path() {
  local path=$1
  echo "Z:${path//\//\\}"
}
