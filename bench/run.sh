#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs every host benchmark of a build, then every executable bench/extra/*.sh
# with the build directory as its argument. Exit code 1 when one of them fails
# or misses its goal.
# usage: bench/run.sh BUILD_DIR
set -u
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-build}"
build="$(cd "$build" && pwd)" || { echo "no build directory: $1" >&2; exit 2; }
status=0
found=0
for b in "$build"/host/bench_*; do
  if [ ! -f "$b" ] || [ ! -x "$b" ]; then continue; fi
  found=1
  echo "== $(basename "$b")"
  "$b" || status=1
done
[ "$found" -eq 1 ] || { echo "no bench_* in $build/host (build first)" >&2; status=1; }
for x in "$here"/extra/*.sh; do
  if [ ! -f "$x" ] || [ ! -x "$x" ]; then continue; fi
  echo "== extra/$(basename "$x")"
  "$x" "$build" || status=1
done
if [ $status -eq 0 ]; then
  echo "bench: every goal met"
else
  echo "bench: FAILED: a goal is missed or a run failed (see above)"
fi
exit $status
