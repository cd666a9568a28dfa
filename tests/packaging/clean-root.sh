# Sourced by the packaging tests: a clean Debian root that mmdebstrap makes from this
# machine's apt sources and release (Essential and apt only), gone when mmdebstrap ends.
# Nothing of this machine's own packages changes. The archives it downloads are kept in
# a cache folder for the next run.
#
# On this machine:   run_clean_root CACHE_DIR SCRIPT ARGS...
#   makes the root and runs `bash SCRIPT inside ROOT ARGS...` in it as mmdebstrap's
#   customize hook (on this machine, as root, with /proc, /sys and /dev mounted in the
#   root); prints the hook's "ok", "PASS" and "FAIL:" lines, and the rest of the log on
#   failure.
#   A failure in the hook is the test library's (die), reported by its finish.
# In the hook:   in_root CMD...  apt_get ARGS...  installed PACKAGE  snapshot
#   with $root set; snapshot lists every path of the root but the kernel's, the scratch
#   folders and the logs and caches that apt and dpkg keep of their own work.
source "$(dirname "${BASH_SOURCE[0]}")/../shell/test-lib.sh"

run_clean_root() {
  local cache=$1 script=$2 log sources=() file suite
  shift 2
  [ "$(id -u)" -eq 0 ] || { fail "making a Debian root and installing into it needs root"; return 1; }
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -s "$file" ] && sources+=("$file")
  done
  [ ${#sources[@]} -gt 0 ] || { fail "no apt sources on this machine"; return 1; }
  suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  [ -n "$suite" ] || { fail "no VERSION_CODENAME in /etc/os-release"; return 1; }
  mkdir -p "$cache"
  log=$(mktemp)
  # A root of a few hundred MB unpacks faster in memory, where there is room for it.
  local scratch=${TMPDIR:-/tmp}
  [ -d /dev/shm ] && [ -w /dev/shm ] && [ "$(df -k --output=avail /dev/shm | tail -n1)" -gt 4000000 ] && scratch=/dev/shm
  local hook="bash '$script' inside \"\$1\""
  for file in "$@"; do hook="$hook '$file'"; done
  if ! TMPDIR=$scratch mmdebstrap --variant=apt --mode=root --skip=essential/unlink \
      --setup-hook='mkdir -p "$1/var/cache/apt/archives"' \
      --setup-hook="sync-in '$cache' /var/cache/apt/archives/" \
      --customize-hook="$hook" \
      --customize-hook="sync-out /var/cache/apt/archives '$cache'" \
      "$suite" /dev/null "${sources[@]}" >"$log" 2>&1; then
    grep -E '^(ok|PASS|FAIL:) ' "$log"
    grep -v -E '^(ok|PASS|FAIL:) ' "$log" | tail -c 2500 >&2
    rm -f "$log"
    fail "the run in a clean Debian root failed"
    return 1
  fi
  grep -E '^(ok|PASS) ' "$log"
  rm -f "$log"
}

in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LC_ALL=C DEBIAN_FRONTEND=noninteractive "$@"; }
apt_get() {
  in_root apt-get -y -q -o Dpkg::Use-Pty=0 -o Dpkg::Options::=--force-unsafe-io --no-install-recommends "$@" >>"$root/tmp/apt.log" 2>&1 ||
    die "apt-get $*: $(tail -c 1500 "$root/tmp/apt.log")"
}
installed() { [ "$(in_root dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null)" = installed ]; }
snapshot() {
  in_root find / -xdev \( -path /proc -o -path /sys -o -path /dev -o -path /tmp -o -path /run \
    -o -path /var/log -o -path /var/cache -o -path /var/lib/apt \
    -o -path /var/lib/dpkg/status-old -o -path /var/lib/dpkg/triggers \) -prune -o -printf '%M %u %g %s %p\n' | sort
}
