# Sourced by the benchmarks that run programs by turns beside their display server:
# the cores to pin them on, one measured run, and the figures of the rounds. The
# script sets window (seconds measured a run), warmup (seconds before) and hz (clock
# ticks a second) before it calls them.
source "$(dirname "${BASH_SOURCE[0]}")/cpu_ticks.sh"
bench_name=$(basename "$0")

# pick_cores: server_core and client_core, the last two cores this script may run on,
# and pin, the command that runs a client on its own; fewer cores leave both unpinned.
pick_cores() {
  local -a cores
  cores=($(taskset -pc $$ | sed 's/.*: //' | tr ',' '\n' |
    awk -F- '{ last = NF > 1 ? $2 : $1; for (c = $1; c <= last; ++c) print c }'))
  pin=() server_core="" client_core=""
  if [ ${#cores[@]} -ge 2 ]; then
    server_core=${cores[-1]} client_core=${cores[-2]}
    pin=(taskset -c "$client_core")
  fi
}

# measure_run NAME SERVER_PIDS PROGRAM ARGS...: runs the program (pinned) and prints the
# ticks it and the servers (one or more ids in one word) spent during the measured
# window, "client server".
measure_run() {
  local name=$1 server=$2 pid
  shift 2
  "${pin[@]}" "$@" </dev/null >/dev/null 2>&1 &
  pid=$!
  sleep "$warmup"
  kill -0 "$pid" 2>/dev/null || { echo "$bench_name: $name ended before it was measured" >&2; return 1; }
  local -a before after
  before=($(cpu_ticks "$pid") $(cpu_ticks $server))
  sleep "$window"
  after=($(cpu_ticks "$pid") $(cpu_ticks $server))
  kill "$pid" 2>/dev/null || { echo "$bench_name: $name ended while it was measured" >&2; return 1; }
  wait "$pid" 2>/dev/null
  sleep 0.5  # the server's last work for this client is not the next one's
  echo "$((after[0] - before[0])) $((after[1] - before[1]))"
}

# measured NAME SERVER_PIDS PROGRAM ARGS...: measure_run, logged, leaving the client's
# and the server's ticks together in $ticks.
measured() {
  local name=$1 result
  shift
  result=$(measure_run "$name" "$@") || return 1
  set -- $result
  echo "$bench_name: $name: client $1, server $2 ticks of 1/$hz s in $window s ($(cores_of $(($1 + $2))) core)" >&2
  ticks=$(($1 + $2))
}

# measure_pair ROUND FIRST SECOND: calls the two commands, each leaving its ticks in
# $ticks, the one that goes first alternating by round; leaves them in first_ticks and
# second_ticks, and fails when either does.
measure_pair() {
  if [ $(($1 % 2)) = 1 ]; then
    $2 && first_ticks=$ticks && $3 && second_ticks=$ticks
  else
    $3 && second_ticks=$ticks && $2 && first_ticks=$ticks
  fi
}

# cores_of TICKS: the share of one core those ticks are over the window.
cores_of() { awk -v t="$1" -v hz="$hz" -v s="$window" 'BEGIN { printf "%.3f", t / hz / s }'; }

# summary VALUE...: "median low high" of the values.
summary() {
  printf '%s\n' "$@" | sort -g | awk '{ r[NR] = $1 }
    END { m = NR % 2 ? r[(NR + 1) / 2] : (r[NR / 2] + r[NR / 2 + 1]) / 2; printf "%.2f %.2f %.2f", m, r[1], r[NR] }'
}
