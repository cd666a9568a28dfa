#!/usr/bin/env bash
# The Wine side of the test run: `setup` makes the prefix (once) and starts Xvfb (screen
# size ZINTRA_SCREEN_SIZE, default 1024x768) on a display number it picks itself, and a
# persistent wineserver; `run EXE ARGS...` runs a Windows program on that display (with
# ZINTRA_LOG_PIXELS set, at that DPI: the prefix's LogPixels holds it for the run and
# goes back afterwards), `with-display COMMAND...` any command; `cleanup` stops what
# setup started. Expects WINEPREFIX and ZINTRA_WINE_STATE, and either
# ZINTRA_WINE_DISPLAY=auto (a new Xvfb on a number it picks) or a DISPLAY to use (an
# Xvfb is started there when no server answers).
set -u
export WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
state=${ZINTRA_WINE_STATE:?}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../shell/test-lib.sh"
mkdir -p "$state"

# Xvfb picks a free display number and writes it to a pipe (-displayfd), so two runs
# never race for a number and nobody's socket is removed; the number is kept in the
# state folder for every later `run`.
wait_for_display() {
  for _ in $(seq 100); do
    DISPLAY=$1 xdotool getdisplaygeometry >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "Xvfb did not answer on $1" >&2
  return 1
}

start_given_display() {
  local display=${DISPLAY:?DISPLAY or ZINTRA_WINE_DISPLAY=auto is needed}
  echo "$display" >"$state/display"
  DISPLAY=$display xdotool getdisplaygeometry >/dev/null 2>&1 && return 0
  setsid Xvfb "$display" -screen 0 "${ZINTRA_SCREEN_SIZE:-1024x768}x24" -nolisten tcp </dev/null >/dev/null 2>&1 &
  echo $! >"$state/xvfb.pid"
  wait_for_display "$display"
}

start_display() {
  [ "${ZINTRA_WINE_DISPLAY:-}" = auto ] || { start_given_display; return; }
  if [ -f "$state/display" ] && [ -f "$state/xvfb.pid" ] && kill -0 "$(cat "$state/xvfb.pid")" 2>/dev/null &&
    DISPLAY=$(cat "$state/display") xdotool getdisplaygeometry >/dev/null 2>&1; then
    return 0
  fi
  local fifo=$state/displayfd
  rm -f "$fifo" "$state/display"
  mkfifo "$fifo"
  setsid Xvfb -displayfd 3 -screen 0 "${ZINTRA_SCREEN_SIZE:-1024x768}x24" -nolisten tcp 3>"$fifo" </dev/null \
    >/dev/null 2>&1 &
  echo $! >"$state/xvfb.pid"
  local number=""
  read -r -t 20 number <"$fifo" || true
  rm -f "$fifo"
  if [ -z "$number" ]; then
    echo "Xvfb did not start" >&2
    return 1
  fi
  echo ":$number" >"$state/display"
  wait_for_display ":$number"
}

# The display setup started, for everything that runs after it.
use_display() {
  [ -f "$state/display" ] || { echo "no display: wine.setup has not run" >&2; return 1; }
  DISPLAY=$(cat "$state/display")
  export DISPLAY
}

# Wine draws caption buttons with Marlett, which Debian ships in Wine's data folder but
# the prefix does not pick up by itself.
add_caption_font() {
  local fonts=$WINEPREFIX/drive_c/windows/Fonts
  [ -f /usr/share/wine/fonts/marlett.ttf ] && [ -d "$fonts" ] && [ ! -f "$fonts/marlett.ttf" ] &&
    cp /usr/share/wine/fonts/marlett.ttf "$fonts/"
  return 0
}

# The dialog tests run under a Japanese and an English user interface, which Wine takes
# from LC_ALL; both locales must exist on the system for that.
ui_locales="ja_JP.UTF-8 en_US.UTF-8"
make_locales() {
  local missing=""
  for name in $ui_locales; do
    locale -a 2>/dev/null | grep -qix "$(echo "$name" | sed 's/UTF-8/utf8/')" || missing="$missing $name"
  done
  [ -z "$missing" ] && return 0
  if [ ! -w /etc/locale.gen ] || ! command -v locale-gen >/dev/null; then
    echo "locales missing:$missing (run tools/install-deps.sh as root)" >&2
    return 1
  fi
  for name in $missing; do
    grep -q "^$name UTF-8" /etc/locale.gen || sed -i "s/^# *$name UTF-8/$name UTF-8/" /etc/locale.gen
    grep -q "^$name UTF-8" /etc/locale.gen || echo "$name UTF-8" >>/etc/locale.gen
  done
  locale-gen >/dev/null
}

# Wine reads the screen's DPI at each program's start from this value; empty removes
# it, which leaves Wine's 96.
set_log_pixels() {
  if [ -n "$1" ]; then
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f </dev/null >/dev/null 2>&1
  else
    wine reg delete 'HKCU\Control Panel\Desktop' /v LogPixels /f </dev/null >/dev/null 2>&1 || true
  fi
}

make_prefix() {
  [ -f "$WINEPREFIX/.zintra-ready" ] && { add_caption_font; return 0; }
  rm -rf "$WINEPREFIX"
  wineboot -i </dev/null >/dev/null 2>&1
  # No window manager on the virtual display: Wine draws its own frames. A crash must
  # fail the test at once instead of waiting for a click. Japanese dialog labels need
  # the dialog font mapped to an installed Japanese one.
  wine regedit /S "$(winepath -w "$here/test-prefix.reg" 2>/dev/null)" </dev/null >/dev/null 2>&1
  wineserver -w
  add_caption_font
  touch "$WINEPREFIX/.zintra-ready"
}

case "${1:-}" in
  setup)
    make_locales || exit 1
    start_display || exit 1
    use_display || exit 1
    make_prefix || exit 1
    setsid wineserver -p </dev/null >/dev/null 2>&1
    # The first program starts Wine's services; give them no pipe to inherit.
    wine cmd /c exit </dev/null >/dev/null 2>&1
    set_log_pixels ""  # a DPI run that was killed may have left its own
    echo "wine prefix $WINEPREFIX ready on display $DISPLAY"
    ;;
  run)
    shift
    use_display || exit 1
    [ -n "${ZINTRA_LOG_PIXELS:-}" ] || exec wine "$@" </dev/null
    add_cleanup 'set_log_pixels ""'
    set_log_pixels "$ZINTRA_LOG_PIXELS" || exit 1
    wine "$@" </dev/null
    ;;
  with-display)
    # A script that runs Wine programs itself, on the display setup started.
    shift
    use_display || exit 1
    exec "$@" </dev/null
    ;;
  cleanup)
    wineserver -k >/dev/null 2>&1
    if [ -f "$state/xvfb.pid" ]; then
      kill "$(cat "$state/xvfb.pid")" 2>/dev/null
      rm -f "$state/xvfb.pid"
    fi
    rm -f "$state/display"
    ;;
  *)
    echo "usage: wine-env.sh setup|run EXE ARGS...|with-display COMMAND ARGS...|cleanup" >&2
    exit 2
    ;;
esac
