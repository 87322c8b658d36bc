#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs them, one per core, for a bounded
# time on a copy of its seed corpus (tests/fuzz/corpus/<name>/), then reports
# for each target the inputs tried, their rate (per second of the clock, and
# per second of processor time, which other work on the machine does not
# lower), the corpus reached and the findings. A crash, a leak, a timeout,
# running out of memory or a sanitizer report is a finding: its input is kept
# in the build folder under findings/<name>/ and the run fails once every
# target has had its turn.
#
#   FUZZ_SECONDS  seconds per target (default 20)
#   FUZZ_BUILD    build folder (default build-fuzz at the top of the tree)
#   FUZZ_TARGETS  the targets to run, by name without _fuzz (default all)
#   FUZZ_KEEP=1   merge what the run reached into the seed corpus, minimised
#                 (inputs that add no coverage are left out), to be committed
#   FUZZ_JOBS     targets fuzzed side by side (default: the number of cores)
#   FUZZ_CAMPAIGN=1  a long campaign: the working corpus of each target
#                 ($build/corpus/<name>) and its findings are kept from one run
#                 to the next (the seeds added to it), so that a campaign of
#                 hours can be stopped and taken up again; without it each run
#                 starts afresh from the seeds
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD:-$top/build-fuzz}
seconds=${FUZZ_SECONDS:-20}
keep=${FUZZ_KEEP:-0}
campaign=${FUZZ_CAMPAIGN:-0}
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZEPHRANOL_FUZZ=ON -DZEPHRANOL_WERROR=ON -DBUILD_TESTING=OFF -DZEPHRANOL_BENCH=OFF >/dev/null

# Targets sit in tests/fuzz/<source folder>/<name>_fuzz.cc.
mapfile -t sources < <(find "$top/tests/fuzz" -name '*_fuzz.cc' | sort)
known=()
for src in "${sources[@]}"; do
  known+=("$(basename "$src" _fuzz.cc)")
done
names=()
if [ -n "${FUZZ_TARGETS:-}" ]; then
  read -r -a names <<<"$FUZZ_TARGETS"
else
  names=("${known[@]}")
fi
targets=()
for name in "${names[@]}"; do
  [[ " ${known[*]} " == *" $name "* ]] || { echo "no fuzz target $name" >&2; exit 2; }
  targets+=("${name}_fuzz")
done
cmake --build "$build" --target "${targets[@]}" -j "$(nproc)"

# The value of one of libFuzzer's final statistics in a log, or "-".
stat() {
  local value
  value=$(sed -n "s/^stat::$1: *//p" "$2" | tail -n 1)
  echo "${value:--}"
}

# The sanitizer keeps freed memory out of use for a while to catch a use after
# free; its default of 256 MB means every input's blocks come from fresh pages,
# which costs more than the input itself. Sixteen megabytes still cover what
# one input frees.
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=16}

# Processor seconds (user and system) of a timed command, as `time` gives them.
TIMEFORMAT='%U %S'

# Fuzzes one target and writes its row of the report to $build/logs/<name>.row;
# exits non-zero when it found something.
fuzz_one() {
  local name=$1
  local corpus="$build/corpus/$name" findings="$build/findings/$name" log="$build/logs/$name.log"
  local seeds="$top/tests/fuzz/corpus/$name"
  if [ "$campaign" != 1 ]; then rm -rf "$corpus" "$findings"; fi
  mkdir -p "$corpus" "$findings" "$build/logs"
  if [ -d "$seeds" ]; then cp -r "$seeds/." "$corpus/"; fi
  echo "fuzzing $name for ${seconds}s"
  touch "$build/logs/$name.start"
  local status=0
  { time "$build/fuzz/${name}_fuzz" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
      -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" \
      >"$log" 2>&1 || status=$?; } 2>"$log.cpu"
  local inputs perCpuSecond found
  inputs=$(stat number_of_executed_units "$log")
  perCpuSecond=$(awk -v n="$inputs" '{ t = $1 + $2 } END { print (n ~ /^[0-9]+$/ && t > 0) ? int(n / t) : "-" }' "$log.cpu")
  # A campaign counts only what this run found.
  found=$(find "$findings" -type f -newer "$build/logs/$name.start" | wc -l)
  local failed=0
  if [ "$status" -ne 0 ] || [ "$found" -ne 0 ]; then
    failed=1
    [ "$found" -ne 0 ] || found="exit $status"
    grep -E "^(==[0-9]+==|SUMMARY|.*runtime error)" "$log" | head -n 5 || true
    echo "fuzz target $name failed; log: $log, inputs: $findings"
  fi
  if [ "$keep" = 1 ] && [ "$status" -eq 0 ]; then
    mkdir -p "$seeds"
    "$build/fuzz/${name}_fuzz" -merge=1 -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
      "$seeds" "$corpus" >"$build/logs/$name.merge.log" 2>&1
  fi
  printf '%-16s %12s %10s %12s %8s  %s\n' "$name" "$inputs" \
    "$(stat average_exec_per_sec "$log")" "$perCpuSecond" "$(find "$corpus" -type f | wc -l)" \
    "$found" >"$build/logs/$name.row"
  return "$failed"
}

# The targets run side by side, each on one core, so that the time of the
# whole run is about FUZZ_SECONDS times the targets over the cores.
jobs=${FUZZ_JOBS:-$(nproc 2>/dev/null || echo 2)}
[ "$jobs" -ge 1 ] || jobs=1
failed=0
running=()
for name in "${names[@]}"; do
  if [ ${#running[@]} -ge "$jobs" ]; then
    wait "${running[0]}" || failed=1
    running=("${running[@]:1}")
  fi
  fuzz_one "$name" &
  running+=($!)
done
for pid in "${running[@]}"; do
  wait "$pid" || failed=1
done

printf '%-16s %12s %10s %12s %8s  %s\n' target inputs inputs/s inputs/cpu-s corpus findings
for name in "${names[@]}"; do cat "$build/logs/$name.row"; done
exit "$failed"
