#!/usr/bin/env bash
# Prints the first X display number, from $1 on (default 70), that no X server holds.
set -eu
number=${1:-70}
while [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ]; do number=$((number + 1)); done
echo "$number"
