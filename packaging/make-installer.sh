#!/usr/bin/env bash
# Makes the installer with NSIS from a built saver, for the build and for the release:
#   make-installer.sh VERSION SAVER OUTFILE
# The licence, icon and picture come from the source tree beside this script.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
[ $# -eq 3 ] || { echo "usage: make-installer.sh VERSION SAVER OUTFILE" >&2; exit 2; }
# Warnings fail the build: a page text or a plug-in call NSIS could not take stays out.
exec makensis -V2 -WX -INPUTCHARSET UTF8 \
  "-DVERSION=$1" \
  "-DSAVER=$2" \
  "-DOUTFILE=$3" \
  "-DLICENSE=$root/LICENSE" \
  "-DICON=$root/win32/resources/zintra.ico" \
  "-DBITMAP=$here/welcome.bmp" \
  "$here/zintra.nsi"
