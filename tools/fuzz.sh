#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time on
# a copy of its seed corpus (tests/fuzz/corpus/<name>/). A crash, a leak or a
# sanitizer report fails the run and leaves the input in the build folder.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD:-$top/build-fuzz}
seconds=${FUZZ_SECONDS:-20}
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZEPHRANOL_FUZZ=ON -DBUILD_TESTING=OFF -DZEPHRANOL_BENCH=OFF >/dev/null
targets=()
for src in "$top"/tests/fuzz/*_fuzz.cc; do
  targets+=("$(basename "$src" .cc)")
done
cmake --build "$build" --target "${targets[@]}" -j "$(nproc)"
for t in "${targets[@]}"; do
  name=${t%_fuzz}
  corpus="$build/corpus/$name"
  rm -rf "$corpus"
  mkdir -p "$corpus"
  if [ -d "$top/tests/fuzz/corpus/$name" ]; then cp -r "$top/tests/fuzz/corpus/$name/." "$corpus/"; fi
  echo "fuzzing $name for ${seconds}s"
  (cd "$build" && "$build/fuzz/$t" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
      -rss_limit_mb=2048 -print_final_stats=0 "$corpus" 2>&1 | tail -n 3)
  status=${PIPESTATUS[0]}
  [ "$status" -eq 0 ] || { echo "fuzz target $t failed"; exit 1; }
done
