# Sourced by the whole-process checks. cpu_ticks PID...: user plus system clock ticks
# of the given processes, whole processes with every thread (a process that is gone
# counts nothing).
cpu_ticks() {
  local total=0 pid ticks
  for pid in "$@"; do
    ticks=$(awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$pid/stat" 2>/dev/null) || continue
    total=$((total + ticks))
  done
  echo "$total"
}

# The wineserver of the prefix in WINEPREFIX (other prefixes may have their own).
wineserver_pid() {
  local dir
  for dir in /proc/[0-9]*; do
    case "$(cat "$dir/comm" 2>/dev/null)" in wineserver*) ;; *) continue ;; esac
    tr '\0' '\n' 2>/dev/null <"$dir/environ" | grep -qxF "WINEPREFIX=$WINEPREFIX" && { echo "${dir#/proc/}"; return 0; }
  done
  return 1
}
