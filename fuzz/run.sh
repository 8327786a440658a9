#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the fuzzers with clang (libFuzzer, AddressSanitizer, UndefinedBehavior-
# Sanitizer) in their own build folder and runs each for a bounded time.
#   FUZZ_SECONDS  seconds per fuzzer (default 60)
#   FUZZ_BUILD    build folder (default build/fuzz-clang; build/fuzz is the
#                 project build's own folder for fuzz/)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
build=${FUZZ_BUILD:-$repo/build/fuzz-clang}
secs=${FUZZ_SECONDS:-60}

CC=clang CXX=clang++ cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target fuzz_list fuzz_view

status=0
for f in fuzz_list fuzz_view; do
  work="$build/corpus/$f"          # new inputs go here; the repo's corpus is only read
  mkdir -p "$work" "$build/artifacts"
  echo "== $f for ${secs}s"
  if ! "$build/$f" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$build/artifacts/$f-" -print_final_stats=1 \
        "$work" "$here/corpus/$f"; then
    echo "== $f FAILED (see $build/artifacts)"
    status=1
  fi
done
exit $status
