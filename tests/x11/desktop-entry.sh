#!/usr/bin/env bash
# The screen-saver desktop entry the install writes: desktop-file-validate finds no error
# or warning in it, and GIO, as a menu lists applications, shows it under MATE only
# (OnlyShowIn=MATE;, as Debian's entries for the other hacks): not under GNOME, KDE,
# XFCE or a desktop that names itself not at all.
#   desktop-entry.sh ENTRY ZINTRA
set -u
entry=$1 zintra=$2
source "$(dirname "$0")/../shell/test-lib.sh"
make_work_dir
[ -f "$entry" ] || die "no desktop entry $entry"

desktop-file-validate "$entry" >"$work/validate.log" 2>&1
status=$?
[ "$status" -eq 0 ] || fail "desktop-file-validate: status $status: $(cat "$work/validate.log")"
grep -E '(error|warning):' "$work/validate.log" >&2 && fail "desktop-file-validate finds fault with the entry"

# Where a menu looks, with the hack where the entry names it run from the build, since
# GIO leaves out an entry whose TryExec is not there.
mkdir -p "$work/share/applications/screensavers" "$work/home"
sed -E "s#^(Exec|TryExec)=[^ ]*#\1=$zintra#" "$entry" >"$work/share/applications/screensavers/zintra.desktop"
grep -q "^TryExec=$zintra\$" "$work/share/applications/screensavers/zintra.desktop" || die "no TryExec line in $entry"
# Debian's python3 is the one with GIO's bindings (python3-gi).
listed_under() {
  env XDG_CURRENT_DESKTOP="$1" XDG_DATA_DIRS="$work/share" XDG_DATA_HOME="$work/home" /usr/bin/python3 -c '
import gi
gi.require_version("Gio", "2.0")
from gi.repository import Gio
print(" ".join(sorted(a.get_id() for a in Gio.AppInfo.get_all() if a.should_show())))'
}
for desktop in MATE GNOME KDE XFCE ubuntu:GNOME ""; do
  listed=$(listed_under "$desktop") || die "GIO cannot list applications"
  if [ "$desktop" = MATE ]; then
    [ "$listed" = screensavers-zintra.desktop ] || fail "GIO does not list the entry under MATE: '$listed'"
  else
    [ -z "$listed" ] || fail "GIO lists '$listed' under '${desktop:-no desktop}'"
  fi
done
finish "desktop-file-validate clean; GIO lists it under MATE only"
