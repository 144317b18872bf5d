#!/usr/bin/env bash
# Builds the libFuzzer targets (the "fuzz" CMake preset) and runs each for FUZZ_SECONDS (default 60),
# starting from the saved corpus. Prints executions, time and crashes per target, writes the same table
# to build/libfuzzer/summary.md, and exits non-zero when any target crashed.
set -uo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-60}
targets=${FUZZ_TARGETS:-"config commands_args release minisign archive accelerator wav"}
dir=build/libfuzzer

MURMELO_FUZZ_DEPS=1 scripts/install-deps.sh || exit 1
cmake --preset fuzz >/dev/null || exit 1
cmake --build --preset fuzz || exit 1

summary="$dir/summary.md"
{
  echo "| target | seconds | executions | exec/s | corpus (seeds → end) | coverage | crashes |"
  echo "| --- | ---: | ---: | ---: | ---: | ---: | ---: |"
} >"$summary"
crashed=0
for t in $targets; do
  seeds="host/fuzz/corpus/$t"
  work="$dir/work/$t"
  artifacts="$dir/crashes/$t"
  mkdir -p "$work" "$artifacts"
  log="$dir/$t.log"
  echo "== fuzz $t for ${seconds}s"
  # New inputs go to the work folder; the saved corpus is read only. Leaks count as crashes.
  "$dir/fuzz/murmelo_fuzz_$t" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$artifacts/" "$work" "$seeds" >"$log" 2>&1
  rc=$?
  stat() { sed -n "s/^stat::$1: *//p" "$log" | tail -1; }
  execs=$(stat number_of_executed_units)
  rate=$(stat average_exec_per_sec)
  elapsed=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  start=$(find "$seeds" -type f | wc -l)
  end=$(find "$work" -type f | wc -l)
  crashes=$(find "$artifacts" -type f | wc -l)
  if [ "$rc" -ne 0 ] && [ "$crashes" -eq 0 ]; then crashes=1; fi
  echo "| $t | ${elapsed:-?} | ${execs:-?} | ${rate:-?} | $start → $((start + end)) | ${cov:-?} | $crashes |" >>"$summary"
  if [ "$crashes" -ne 0 ]; then
    crashed=$((crashed + 1))
    echo "FAILED: $t crashed; see $log and $artifacts"
    tail -40 "$log"
  fi
done
echo
cat "$summary"
[ "$crashed" -eq 0 ]
