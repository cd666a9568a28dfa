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
