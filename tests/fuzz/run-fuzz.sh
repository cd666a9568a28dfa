#!/usr/bin/env bash
# One bounded fuzz run: FUZZER SEEDS SECONDS FINDINGS. Runs every committed seed and
# regression case first, then mutates for SECONDS; new inputs go to a scratch corpus,
# never into the tree. A crash, leak, sanitizer report, timeout or broken property
# leaves the input in FINDINGS and fails. To replay one: FUZZER FINDINGS/crash-...
set -u
fuzzer=$1 seeds=$2 seconds=$3 findings=$4
source "$(dirname "$0")/../shell/test-lib.sh"
make_work_dir
mkdir -p "$findings"
# A small quarantine: images of up to 64 MiB pixels come and go thousands of times.
ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=32 \
"$fuzzer" "$work" "$seeds" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$findings/" -print_final_stats=1 >"$work/log" 2>&1
status=$?
runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log")
if [ $status -ne 0 ]; then
  tail -n 60 "$work/log"
  die "$(basename "$fuzzer"): finding kept in $findings"
fi
finish "$(basename "$fuzzer"): ${runs:-?} executions in ${seconds} s from $(ls "$seeds" | wc -l) seeds, no finding"
