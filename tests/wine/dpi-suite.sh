#!/usr/bin/env bash
# Runs a Win32 test program at a given DPI: sets up the prefix and display named by the
# environment (as wine-env.sh does), sets the prefix's LogPixels, runs the program with
# ZINTRA_DPI telling it the DPI, and always takes the setting and the servers down again.
set -u
if [ $# -lt 2 ]; then
  echo "usage: dpi-suite.sh DPI EXE [ARGS...]" >&2
  exit 2
fi
dpi=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
env_script=$here/wine-env.sh
key='HKCU\Control Panel\Desktop'
cleanup() {
  bash "$env_script" run reg delete "$key" /v LogPixels /f >/dev/null 2>&1
  bash "$env_script" cleanup
}
trap cleanup EXIT
bash "$env_script" setup || exit 1
bash "$env_script" run reg add "$key" /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1 || exit 1
ZINTRA_DPI=$dpi bash "$env_script" run "$@"
