# Sourced by every shell test: one way to report a failure, one count of them, one finish
# that reports and sets the exit status, and one list of things to clean up that the
# helpers (X servers, Xorg, temporary folders) add to.
#
#   source "$(dirname "$0")/../shell/test-lib.sh"
#   make_work_dir                   # sets $work, a folder removed at exit
#   add_cleanup "kill $pid"         # run at exit, the last added first
#   check "what must hold" test -s "$file"
#   expect_exit "[case]" 2 "part of the message" "$program" --bad   # output in $work
#   fail "what went wrong"          # counted in $test_failures; the script goes on
#   die "what makes going on pointless"
#   stop_at_exit pid_var            # at exit, ends the process whose id pid_var then holds
#   [ $# -eq 2 ] || usage "name.sh A B"   # status 2
#   finish ["what was checked"]     # "PASS name: what" or the count, and the exit status
# Sourcing it again (a helper that needs it, after the script) changes nothing.
[ -n "${test_lib_loaded:-}" ] && return 0
test_lib_loaded=1
test_name=$(basename "$0" .sh)
test_failures=0
test_cleanups=()

fail() {
  echo "FAIL: $*" >&2
  test_failures=$((test_failures + 1))
}

# Runs the command; a non-zero status is a failure named by the description.
check() {
  local what=$1
  shift
  "$@" || fail "$what"
}

# expect_exit LABEL STATUS MESSAGE CMD...: runs the command with its output in
# $work/stdout and $work/stderr (make_work_dir first); unless it ends with that status
# and its stderr holds the message, a failure named by the label, and status 1.
expect_exit() {
  local label=$1 want=$2 message=$3 status
  shift 3
  "$@" >"$work/stdout" 2>"$work/stderr"
  status=$?
  if [ "$status" -ne "$want" ]; then
    fail "$label exit status $status, expected $want: $(head -c 300 "$work/stderr")"
    return 1
  fi
  grep -qF -- "$message" "$work/stderr" && return 0
  fail "$label message lacks \"$message\": $(head -c 300 "$work/stderr")"
  return 1
}

die() {
  fail "$@"
  finish
}

note() { echo "$test_name: $*" >&2; }

add_cleanup() { test_cleanups+=("$1"); }

# For a background process started and ended more than once: whatever id the variable
# holds at exit (none once the script has waited for it and emptied it) is ended.
stop_at_exit() {
  add_cleanup "[ -n \"\${$1:-}\" ] && { kill \"\$$1\"; wait \"\$$1\"; }"
}

usage() {
  echo "usage: $*" >&2
  exit 2
}

run_cleanups() {
  local k
  for ((k = ${#test_cleanups[@]} - 1; k >= 0; k--)); do
    eval "${test_cleanups[k]}" 2>/dev/null || true
  done
  test_cleanups=()
}

make_work_dir() {
  work=$(mktemp -d "${TMPDIR:-/tmp}/$test_name.XXXXXX")
  add_cleanup "rm -rf '$work'"
}

finish() {
  trap - EXIT
  run_cleanups
  if [ "$test_failures" -ne 0 ]; then
    echo "$test_name: $test_failures failure(s)" >&2
    exit 1
  fi
  echo "PASS $test_name${1:+: $*}"
  exit 0
}

# A script that ends without finish (set -e, an exit of its own) still cleans up, and an
# exit with status 0 after a counted failure still fails.
test_exit() {
  local status=$?
  run_cleanups
  [ "$status" -eq 0 ] && [ "$test_failures" -ne 0 ] && status=1
  exit "$status"
}
trap test_exit EXIT
trap 'exit 130' INT TERM HUP
