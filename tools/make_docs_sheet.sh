#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes docs/sheet.png: clips cut from SHOW9's test scene with fbtool (GETPIC
# on the virtual Tandy 1000), listed as ORDEX writes a described list, one
# clip file deleted, and the contact sheet that clipkit draws of them.
#   tools/make_docs_sheet.sh [BUILD_DIR] [OUT.png]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
out=${2:-$here/docs/sheet.png}
fbtool=$build/host/fbtool
clipkit=$build/host/clipkit
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$fbtool" scene "$work/scene.fb"
n=0
clip() {   # X1 Y1 X2 Y2 DESCRIPTION
    n=$((n + 1))
    local name="TEST$n.GRA" w=$(($3 - $1 + 1)) h=$(($4 - $2 + 1))
    "$fbtool" gra "$work/scene.fb" "$1" "$2" "$3" "$4" "$work/$name"
    # the list line: name, corner differences, size, description (67 columns, CR LF)
    printf '%-12s %3d %3d %5d %-40s\r\n' "$name" $(($3 - $1)) $(($4 - $2)) $((h * ((w + 1) / 2) + 4)) "$5" \
        >> "$work/TEST.LST"
}
clip 0 0 319 40 "Colour bars, all sixteen"
clip 0 61 51 101 "Checkerboard, one pixel squares"
clip 0 103 121 163 "Lines on grey"
clip 124 103 319 163 "Interference rings"
clip 0 165 319 199 "Swatches in their frames"
clip 150 5 160 15 "A corner of one bar"
clip 0 0 319 199 "The whole test scene"
clip 200 61 260 101 "Deleted outside ORDEX"
rm "$work/TEST8.GRA"

# the list must be what the shared reading rules expect: only the deleted clip is reported
report=$("$clipkit" check "$work/TEST.LST" || true)
if [ "$(printf '%s\n' "$report" | grep -c '^missing     line 8: TEST8.GRA')" != 1 ] ||
   [ "$(printf '%s\n' "$report" | wc -l)" != 2 ]; then
    printf '%s\n' "$report" >&2
    echo "make_docs_sheet: the list is not as intended" >&2
    exit 1
fi
mkdir -p "$(dirname "$out")"
"$clipkit" sheet "$work/TEST.LST" "$out"
