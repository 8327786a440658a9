#!/usr/bin/env bash
# PIXOR's resident size, measured in DOSBox (machine=tandy): the largest free
# block before the installation, while the copy is resident and after its
# removal (PIXPROBE.COM asks DOS for FFFFh paragraphs), RESIDENTSIZE from the
# link map, and how deep the report/removal stack went.
# usage: bench/extra/pixor_resident.sh BUILD_DIR
set -u
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-build}"
for f in PIXOR.COM PIXOR.map PIXPROBE.COM; do
  [ -f "$build/dos/$f" ] || { echo "pixor_resident: no $build/dos/$f (build first)" >&2; exit 1; }
done
out="$(python3 "$here/../../e2e/test_pixor.py" --measure --dos "$build/dos" 2>&1)"
status=$?
echo "$out" | grep -v '^test_pixor '
paras="$(echo "$out" | sed -n 's/^resident_paragraphs: //p')"
size="$(echo "$out" | sed -n 's/^RESIDENTSIZE_paragraphs: //p')"
if [ -n "$paras" ] && [ -n "$size" ]; then
  echo "PIXOR resident, measured in DOSBox: $((paras * 16)) bytes ($paras paragraphs, environment and memory headers included; target 40960)"
  echo "PIXOR RESIDENTSIZE (PSP to the end of its data and stacks): $((size * 16)) bytes ($size paragraphs)"
fi
exit $status
