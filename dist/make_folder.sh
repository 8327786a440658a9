#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The files of the distribution disk in one folder: PIXOR.COM, ORDEX.COM,
# SHOW9.COM, README.TXT (dist/README.TXT with CR LF line ends) and the
# sample list DEMO.LST with its clips (make_samples.sh). Used by make dist
# and make install.
#   dist/make_folder.sh BUILD_DIR OUT_DIR
# prints the number of sample clips.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="$1"
out="$2"
dos="$build/dos"
fail() { echo "make_folder: $*" >&2; exit 1; }
for f in "$dos/PIXOR.COM" "$dos/ORDEX.COM" "$dos/SHOW9.COM"; do
  [ -e "$f" ] || fail "$f is missing; run make first"
done
mkdir -p "$out"
cp "$dos/PIXOR.COM" "$dos/ORDEX.COM" "$dos/SHOW9.COM" "$out/"

# README.TXT: a DOS text file, code page 437 (here plain ASCII), CR LF, at
# most 80 columns
readme="$here/README.TXT"
if LC_ALL=C grep -n '[^ -~]' "$readme" >&2; then fail "$readme: bytes other than printable ASCII"; fi
if LC_ALL=C awk 'length($0) > 80 { print FILENAME ":" NR ": " length($0) " columns"; bad = 1 } END { exit bad }' \
     "$readme" >&2; then :; else fail "$readme: lines over 80 columns"; fi
sed 's/$/\r/' "$readme" > "$out/README.TXT"

# the sample clips and their list
bash "$here/make_samples.sh" "$build" "$out"
