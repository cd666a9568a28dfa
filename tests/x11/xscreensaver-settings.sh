# Sourced by the tests that run the XScreenSaver daemon: write_xscreensaver_settings
# FILE SELECTED PROGRAMS writes a ~/.xscreensaver in the mode "one" (Only One Screen
# Saver) with entry SELECTED (counting from 0) picked, nothing that waits or locks
# within a test's time, and PROGRAMS as the value of its programs: line.
write_xscreensaver_settings() {
  cat >"$1" <<SETTINGS
mode: one
selected: $2
timeout: 1:00:00
lock: False
fade: False
unfade: False
splash: False
dpmsEnabled: False
programs: $3
SETTINGS
}
