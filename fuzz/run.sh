#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the fuzzers with clang (libFuzzer, AddressSanitizer, UndefinedBehavior-
# Sanitizer) in their own build folder and runs each for a bounded time.
#   FUZZ_SECONDS  seconds per fuzzer (default 60)
#   FUZZ_BUILD    build folder (default build/fuzz-clang; build/fuzz is the
#                 project build's own folder for fuzz/)
#   FUZZ_JOBS     parallel jobs of the build (make fuzz gives it JOBS;
#                 default: the processors)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
build=${FUZZ_BUILD:-$repo/build/fuzz-clang}
secs=${FUZZ_SECONDS:-60}
jobs=${FUZZ_JOBS:-$(nproc)}

CC=clang CXX=clang++ cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
set +e
cmake --build "$build" -j "$jobs" --target fuzz_list fuzz_view |
  grep -vE '^\[ *[0-9]+%\] Built target |^Consolidate compiler generated dependencies'
built=${PIPESTATUS[0]}
set -e
[ "$built" -eq 0 ] || { echo "fuzz: FAILED: the fuzzers do not build"; exit 1; }

# each fuzzer's own output goes to its log; what it did is said in one line
status=0
failed=()
mkdir -p "$build/logs"
for f in fuzz_list fuzz_view; do
  work="$build/corpus/$f"          # new inputs go here; the repo's corpus is only read
  log="$build/logs/$f.log"
  mkdir -p "$work" "$build/artifacts"
  echo "fuzz: $f for ${secs} s (its output: $log)"
  if "$build/$f" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$build/artifacts/$f-" -print_final_stats=1 \
        "$work" "$here/corpus/$f" >"$log" 2>&1; then
    stat() { sed -n "s/^stat::$1: *//p" "$log"; }
    echo "fuzz: $f: $(stat number_of_executed_units) runs ($(stat average_exec_per_sec) a second)," \
         "$(stat new_units_added) new inputs kept in $work, nothing found"
  else
    echo "fuzz: $f FAILED; the end of its output:"
    tail -n 40 "$log" | sed 's/^/  /'
    failed+=("$f")
    status=1
  fi
done
if [ $status -eq 0 ]; then
  echo "fuzz: passed: fuzz_list and fuzz_view ran ${secs} s each without a crash, a hang or a leak"
else
  echo "fuzz: FAILED: ${failed[*]} (the inputs that show it: $build/artifacts)"
fi
exit $status
