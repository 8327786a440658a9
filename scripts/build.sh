#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Configures and builds a build folder, printing what is built and every
# warning or error, not the targets that are up to date. The configure
# output is shown only when it fails.
#   scripts/build.sh BUILD_DIR JOBS [CMAKE_OPTION...] [--target TARGET...]
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$1"
jobs="$2"
shift 2
opts=()
targets=()
while [ $# -gt 0 ]; do
  if [ "$1" = --target ]; then
    shift
    targets+=("$@")
    break
  fi
  opts+=("$1")
  shift
done

log="$(mktemp)"
trap 'rm -f "$log"' EXIT
if ! cmake -S "$repo" -B "$build" "${opts[@]}" >"$log" 2>&1; then
  cat "$log" >&2
  echo "build: cmake could not configure $build" >&2
  exit 1
fi
# the notes of the configure step that tell what is left out
grep -E '^-- .* left out' "$log" | sed 's/^-- /build: /' || true

args=(--build "$build")
# under make -j the jobserver of the make above shares out the jobs
case " ${MAKEFLAGS:-} " in *--jobserver*) ;; *) args+=(-j "$jobs") ;; esac
[ ${#targets[@]} -gt 0 ] && args+=(--target "${targets[@]}")
shown="$(mktemp)"
trap 'rm -f "$log" "$shown"' EXIT
set +e
cmake "${args[@]}" | grep --line-buffered -vE '^\[ *[0-9]+%\] Built target |^Consolidate compiler generated dependencies|^-- (Configuring|Generating) done|^-- Build files have been written' |
  tee "$shown"
rc=${PIPESTATUS[0]}
set -e
[ "$rc" -eq 0 ] || { echo "build: FAILED in $build" >&2; exit "$rc"; }
# a step that made something is a "[ NN%]" line of its own
steps=$(grep -cE '^\[ *[0-9]+%\] ' "$shown" || true)
if [ "$steps" -gt 0 ]; then
  echo "build: $build built ($steps steps)"
else
  echo "build: $build is up to date"
fi
