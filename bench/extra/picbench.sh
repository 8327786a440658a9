#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The picture routines of the DOS build timed in DOSBox against rep movsw.
# usage: bench/extra/picbench.sh BUILD_DIR
set -u
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-build}"
[ -f "$build/dos/PICBENCH.COM" ] || { echo "picbench: no $build/dos/PICBENCH.COM (build first)" >&2; exit 1; }
exec python3 "$here/../picbench.py" "$build/dos/PICBENCH.COM" --artifacts "$build/bench-artifacts/picbench" \
  --maps "$build/dos"
