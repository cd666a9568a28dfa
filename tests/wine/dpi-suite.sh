#!/usr/bin/env bash
# Runs a Win32 test program at a given DPI: sets up the prefix and display named by the
# environment (as wine-env.sh does), sets the prefix's LogPixels, runs the program with
# ZINTRA_DPI telling it the DPI, and always takes the setting and the servers down again.
set -u
source "$(dirname "$0")/../shell/test-lib.sh"
[ $# -ge 2 ] || usage "dpi-suite.sh DPI EXE [ARGS...]"
dpi=$1
shift
env_script=$(cd "$(dirname "$0")" && pwd)/wine-env.sh
key='HKCU\Control Panel\Desktop'
add_cleanup "bash $(printf %q "$env_script") cleanup"
add_cleanup "bash $(printf %q "$env_script") run reg delete $(printf %q "$key") /v LogPixels /f >/dev/null 2>&1"
bash "$env_script" setup || die "no Wine prefix and display to run on"
bash "$env_script" run reg add "$key" /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1 ||
  die "the prefix's LogPixels could not be set to $dpi"
ZINTRA_DPI=$dpi bash "$env_script" run "$@" || fail "$* at $dpi DPI"
finish "$* at $dpi DPI"
