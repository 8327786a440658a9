#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The figures of the web page that make web prints: the size of its files,
# gzipped file by file (as a server sends them), and the emulator's share.
#   web/figures.sh WEB_DIR
set -euo pipefail
out="${1:?usage: web/figures.sh WEB_DIR}"
[ -f "$out/index.html" ] || { echo "web: $out holds no page (make web makes it)" >&2; exit 1; }
mb() { awk -v n="$1" 'BEGIN { printf "%.1f MB", n / 1000000 }'; }
files="$(find "$out" -type f | wc -l)"
bytes="$(find "$out" -type f -exec cat {} + | wc -c)"
gzipped="$(find "$out" -type f -exec sh -c 'for f; do gzip -9c "$f"; done' _ {} + | wc -c)"
wasm="$(find "$out" -type f -name '*.wasm' -exec cat {} + | wc -c)"
echo "web: $out: $files files, $(mb "$bytes") ($bytes bytes), $(mb "$gzipped") gzipped file by file,"
echo "web: $(mb "$wasm") of it the emulator's wasm; make web-serve serves it"
