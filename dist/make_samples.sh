#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The sample list of clips: DEMO.LST and DEMO1.GRA ... in a folder, cut from
# SHOW9's test scene (GETPIC on the virtual machine, fbtool) at the
# rectangles of dist/samples.txt, the list lines as PIXOR and ORDEX write
# them (67 columns and CR LF), checked with clipkit. Used by make dist and
# make web.
#   dist/make_samples.sh BUILD_DIR OUT_DIR
# prints the number of clips.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="$1"
out="$2"
fbtool="$build/host/fbtool"
clipkit="$build/host/clipkit"

fail() { echo "make_samples: $*" >&2; exit 1; }
for f in "$fbtool" "$clipkit"; do
  [ -e "$f" ] || fail "$f is missing; run make first"
done

mkdir -p "$out"
scene="$(mktemp)"
trap 'rm -f "$scene"' EXIT
"$fbtool" scene "$scene"
n=0
: > "$out/DEMO.LST"
while read -r x1 y1 x2 y2 desc; do
  case "$x1" in ''|\#*) continue ;; esac
  n=$((n + 1))
  name="DEMO$n.GRA"
  [ ${#desc} -le 40 ] || fail "samples.txt: description of $name over 40 characters"
  "$fbtool" gra "$scene" "$x1" "$y1" "$x2" "$y2" "$out/$name"
  w=$((x2 - x1 + 1)) h=$((y2 - y1 + 1))
  printf '%-12s %3d %3d %5d %-40s\r\n' "$name" $((x2 - x1)) $((y2 - y1)) $((h * ((w + 1) / 2) + 4)) "$desc" \
      >> "$out/DEMO.LST"
done < "$here/samples.txt"
[ "$n" -gt 0 ] || fail "no clips in samples.txt"
# the list as the programs' own reading rules see it: every line matches its
# clip file, and no clip file is left out
report="$("$clipkit" check "$out/DEMO.LST" 2>&1)" || { echo "$report" >&2; fail "clipkit check finds fault with DEMO.LST"; }
echo "$n"
