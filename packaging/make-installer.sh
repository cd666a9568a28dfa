#!/usr/bin/env bash
# Makes the installer with NSIS from a built saver, for the build and for the release:
#   make-installer.sh VERSION SAVER OUTFILE [--sign]
# The licence, icon and picture come from the source tree beside this script. --sign
# signs the uninstaller before it goes into the installer, and the installer once written
# (sign.sh, with its environment).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
usage() { echo "usage: make-installer.sh VERSION SAVER OUTFILE [--sign]" >&2; exit 2; }
[ $# -eq 3 ] || { [ $# -eq 4 ] && [ "$4" = --sign ]; } || usage
signing=()
[ $# -eq 4 ] && signing=("-DSIGN_SCRIPT=$here/sign.sh")
# Warnings fail the build: a page text or a plug-in call NSIS could not take stays out.
exec makensis -V2 -WX -INPUTCHARSET UTF8 \
  "-DVERSION=$1" \
  "-DSAVER=$2" \
  "-DOUTFILE=$3" \
  "-DLICENSE=$root/LICENSE" \
  "-DICON=$root/win32/resources/zintra.ico" \
  "-DBITMAP=$here/welcome.bmp" \
  "${signing[@]}" \
  "$here/zintra.nsi"
