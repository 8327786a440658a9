#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The figures of the web page that make web prints every time: its files,
# their size raw and as web/serve.py sends them (the gzip and brotli forms
# make_web.sh writes beside each file), and the emulator's share.
#   web/figures.sh WEB_DIR
set -euo pipefail
out="${1:?usage: web/figures.sh WEB_DIR}"
[ -f "$out/index.html" ] || { echo "web: $out holds no page (make web makes it)" >&2; exit 1; }
mb() { awk -v n="$1" 'BEGIN { printf "%.2f MB", n / 1000000 }'; }
files=0 raw=0 gz=0 br=0 wasm=0
while IFS= read -r -d '' f; do
  n=$(stat -c %s "$f")
  files=$((files + 1))
  raw=$((raw + n))
  [ -f "$f.gz" ] && gz=$((gz + $(stat -c %s "$f.gz"))) || gz=$((gz + n))
  [ -f "$f.br" ] && br=$((br + $(stat -c %s "$f.br"))) || br=$((br + n))
  case "$f" in *.wasm) wasm=$((wasm + n)) ;; esac
done < <(find "$out" -type f ! -name '*.gz' ! -name '*.br' -print0)
echo "web: $out: $files files, $(mb "$raw") raw, $(mb "$gz") gzip, $(mb "$br") brotli as the server sends them"
echo "web: $(mb "$wasm") of it the emulator's wasm; make web-serve serves it"
