#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# make dist: the programs for a real machine or another emulator, without a
# build there.
#   dist/make_dist.sh [BUILD_DIR [OUT_DIR]]
# makes, in OUT_DIR (default BUILD_DIR/dist), pixor-ordex.zip (a folder
# PIXORDEX\ with the files) and pixor-ordex.img (a 720 KB FAT12 floppy
# image, the files in its root), each holding PIXOR.COM, ORDEX.COM,
# SHOW9.COM, the sample list DEMO.LST with its clips DEMO1.GRA ...
# (dist/make_samples.sh: cut from SHOW9's test scene at the rectangles of
# dist/samples.txt) and
# README.TXT (dist/README.TXT with CR LF line ends). Needs mtools and zip
# (scripts/deps.sh).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(dirname "$here")"
build="${1:-$repo/build}"
build="$(cd "$build" && pwd)"
dos="$build/dos"
fbtool="$build/host/fbtool"
clipkit="$build/host/clipkit"
out="${2:-$build/dist}"

fail() { echo "make_dist: $*" >&2; exit 1; }
for f in "$dos/PIXOR.COM" "$dos/ORDEX.COM" "$dos/SHOW9.COM" "$fbtool" "$clipkit"; do
  [ -e "$f" ] || fail "$f is missing; run make first"
done
for t in mformat mcopy mdir zip; do
  command -v "$t" >/dev/null || fail "$t is missing (Debian: mtools zip; scripts/deps.sh installs them)"
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
stage="$work/PIXORDEX"
mkdir -p "$stage"
# the programs, README.TXT and the sample clips and their list
n="$(bash "$here/make_folder.sh" "$build" "$stage")"

# the same date on every file: the last commit's, so that a rebuild of the
# same sources gives the same files
stamp="${SOURCE_DATE_EPOCH:-$(git -C "$repo" log -1 --format=%ct 2>/dev/null || date +%s)}"
find "$stage" -exec touch -d "@$stamp" {} +
files=(README.TXT PIXOR.COM ORDEX.COM SHOW9.COM DEMO.LST)
for i in $(seq 1 "$n"); do files+=("DEMO$i.GRA"); done

mkdir -p "$out"
rm -f "$out/pixor-ordex.zip" "$out/pixor-ordex.img" "$out/README.TXT"
(cd "$work" && zip -q -X -D "$work/pixor-ordex.zip" "${files[@]/#/PIXORDEX/}")

# 720 KB floppy: 80 tracks, 2 sides, 9 sectors of 512 bytes
img="$work/pixor-ordex.img"
export MTOOLS_SKIP_CHECK=1 MTOOLSRC=/dev/null
mformat -C -i "$img" -f 720 -v "PIXOR ORDEX" -N 50495844 ::
for f in "${files[@]}"; do mcopy -i "$img" -m "$stage/$f" "::$f"; done
mdir -i "$img" -b :: | tr -d ' ' | sort > "$work/ondisk.txt"
printf '::/%s\n' "${files[@]}" | sort > "$work/wanted.txt"
cmp -s "$work/ondisk.txt" "$work/wanted.txt" || fail "the floppy holds $(tr '\n' ' ' < "$work/ondisk.txt")"
[ "$(stat -c %s "$img")" = 737280 ] || fail "the floppy image is not 737280 bytes"

mv "$work/pixor-ordex.zip" "$img" "$out/"
cp "$stage/README.TXT" "$out/README.TXT"
echo "make_dist: $out/pixor-ordex.zip and $out/pixor-ordex.img (720 KB FAT12):"
printf '  %s\n' "${files[@]}"
