#!/usr/bin/env bash
# Makes the installer with NSIS from a built saver, for the build and for the release:
#   make-installer.sh VERSION SAVER OUTFILE [--sign | --power-plan-from-registry]
# The licence, icon and pictures come from the source tree beside this script. --sign
# signs NSIS's plug-ins (copies in a plug-in folder of this run's own, which makensis
# takes before its own), which both programs unpack and load at run time, the
# uninstaller before it goes into the installer, and the installer once written
# (sign.sh, with its environment). --power-plan-from-registry makes the tests' installer,
# which takes the power plan's display waits from HKCU\Software\Zintra Tests\Power plan
# (AC, DC, Battery), since Wine has no power plans.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
usage() { echo "usage: make-installer.sh VERSION SAVER OUTFILE [--sign | --power-plan-from-registry]" >&2; exit 2; }
[ $# -eq 3 ] || { [ $# -eq 4 ] && { [ "$4" = --sign ] || [ "$4" = --power-plan-from-registry ]; }; } || usage
signing=()
if [ "${4:-}" = --power-plan-from-registry ]; then
  signing=("-DPOWER_PLAN_STANDIN=Software\Zintra Tests\Power plan")
elif [ $# -eq 4 ]; then
  nsis_dir=$(makensis -HDRINFO | tr ' ,' '\n\n' | sed -n 's/^NSISDIR=//p' | head -n 1)
  [ -d "$nsis_dir/Plugins/amd64-unicode" ] || { echo "make-installer: no NSIS plug-ins in '$nsis_dir'" >&2; exit 1; }
  plugins=$(mktemp -d)
  trap 'rm -rf "$plugins"' EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  cp "$nsis_dir/Plugins/amd64-unicode/"*.dll "$plugins/"
  for plugin in "$plugins"/*.dll; do
    bash "$here/sign.sh" sign "$(basename "$plugin")" "$plugin"
  done
  signing=("-DSIGN_SCRIPT=$here/sign.sh" "-DPLUGIN_DIR=$plugins")
fi
# Warnings fail the build: a page text or a plug-in call NSIS could not take stays out.
makensis -V2 -WX -INPUTCHARSET UTF8 \
  "-DVERSION=$1" \
  "-DSAVER=$2" \
  "-DOUTFILE=$3" \
  "-DLICENSE=$root/LICENSE" \
  "-DICON=$here/installer.ico" \
  "-DBITMAP=$here/welcome.bmp" \
  "-DBITMAP_2X=$here/welcome-2x.bmp" \
  "-DHEADER=$here/header.bmp" \
  "-DHEADER_2X=$here/header-2x.bmp" \
  "-DCHECKS=$here/checks.bmp" \
  "-DCHECKS_2X=$here/checks-2x.bmp" \
  "${signing[@]}" \
  "$here/zintra.nsi"
