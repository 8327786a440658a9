#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Drive C: of the demo, the scripted tour and the web page: PIXOR, ORDEX and
# SHOW9, the sample list in SAMPLES\ (make_samples.sh) and an empty CLIPS\
# for the clips. DIR is made afresh.
#   dist/make_drive.sh BUILD_DIR DIR
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="$1"
dir="$2"
for p in PIXOR ORDEX SHOW9; do
  [ -f "$build/dos/$p.COM" ] || { echo "make_drive: $build/dos/$p.COM is missing; run make first" >&2; exit 1; }
done
rm -rf "$dir"
mkdir -p "$dir/CLIPS"
cp "$build/dos/PIXOR.COM" "$build/dos/ORDEX.COM" "$build/dos/SHOW9.COM" "$dir/"
bash "$here/make_samples.sh" "$build" "$dir/SAMPLES" >/dev/null
