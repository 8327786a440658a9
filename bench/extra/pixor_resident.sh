#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# PIXOR's resident size, measured in DOSBox and in DOSBox-X (machine=tandy): the largest free
# block before the installation, while the copy is resident and after its
# removal (PIXPROBE.COM asks DOS for FFFFh paragraphs); RESIDENTSIZE and the
# resident part by kind from the link map; how deep the report/removal stack
# went. Exit code 1 when the copy takes more than its goal.
# usage: bench/extra/pixor_resident.sh BUILD_DIR
set -u
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-build}"
goal=8192
for f in PIXOR.COM PIXOR.map PIXPROBE.COM; do
  [ -f "$build/dos/$f" ] || { echo "pixor_resident: no $build/dos/$f (build first)" >&2; exit 1; }
done
python3 "$here/../pixor_breakdown.py" "$build/dos/PIXOR.map" "$here/../../pixor/pixor.h" || exit 1
status=0
size=""
for emu in dosbox dosbox-x; do
  name=DOSBox
  [ "$emu" = dosbox-x ] && name=DOSBox-X
  out="$(python3 "$here/../../e2e/test_pixor.py" --measure --emulator "$emu" --dos "$build/dos" 2>&1)" || {
    status=1
    echo "PIXOR resident in $name: the measuring run failed:"
    while IFS= read -r line; do printf '  %s\n' "$line"; done <<< "$out"
  }
  figure() { echo "$out" | sed -n "s/^$1: //p"; }
  paras="$(figure resident_paragraphs)"
  size="$(figure RESIDENTSIZE_paragraphs)"
  if [ -n "$paras" ]; then
    echo "PIXOR resident, measured in $name: $((paras * 16)) bytes ($paras paragraphs, memory header included, environment freed; goal $goal)"
    [ $((paras * 16)) -le $goal ] || { echo "PIXOR resident in $name: over the goal of $goal bytes"; status=1; }
    case "$(figure free_after_removal_equal)" in
      True) echo "  after R the largest free block is as large as before the installation" ;;
      *) echo "  after R the largest free block is NOT as large as before the installation"; status=1 ;;
    esac
    echo "  stack used by the second start's report and the removal: $(figure user_stack_used_report_and_removal) bytes"
  else
    echo "PIXOR resident in $name: not measured"
    status=1
  fi
done
[ -n "$size" ] && echo "PIXOR RESIDENTSIZE (PSP to the end of its data and stacks): $((size * 16)) bytes ($size paragraphs)"
exit $status
