#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The picture routines of the DOS build, timed in DOSBox (machine=tandy,
core=normal, a fixed number of cycles, so that emulated time counts
instructions): runs PICBENCH.COM, which times each case with PIT channel 0
and the BIOS tick count, and prints every case against a plain rep movsw of
32,000 bytes from B800h and whether it meets its goal.

The ratio is per byte of the picture's rows: (counts / bytes) of the case
over (counts / 32000) of rep movsw, so that a narrower picture is not
credited for moving fewer bytes.

With --maps DIR it also prints the code size of the picture routines and
the frame-buffer runs in DIR/PIXOR.map and DIR/ORDEX.map.

usage: picbench.py BUILD/dos/PICBENCH.COM [--cycles N] [--artifacts DIR] [--maps DIR]
Exit code 1 when the run failed or a goal is not met.
"""
import argparse
import os
import re
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from dosbox import DOSBox, make_drive  # noqa: E402

PIT_HZ = 1193182.0

# key: (label, goal: at most this many times rep movsw; None: shown only)
CASES = [
    ("rows", "rep movsw, 200 rows of 80 words", None),
    ("get", "GETPIC whole screen", 1.5),
    ("get_even", "GETPIC even X (2..316)", 1.5),
    ("get_odd", "GETPIC odd X (1..318)", 5.0),
    ("put", "PUTPIC replace, whole screen", 1.5),
    ("put_even", "PUTPIC replace, even X (2..316)", 1.5),
    ("put_odd", "PUTPIC replace, odd X (1..318)", 5.0),
    ("xor", "PUTPIC XOR, whole screen", 3.0),
    ("xor_even", "PUTPIC XOR, even X (2..316)", 3.0),
    ("xor_odd", "PUTPIC XOR, odd X (1..318)", 5.0),
]


def run(com, cycles, artifacts):
    with tempfile.TemporaryDirectory(prefix="picbench-") as tmp:
        drive = make_drive([com], os.path.join(tmp, "drive"))
        with DOSBox(drive, ["PICBENCH", "exit"], cycles="fixed %d" % cycles,
                    extra="[cpu]\ncore=normal", artifacts=artifacts, run_root=tmp) as box:
            box.wait_exit(timeout=120)
            text = box.read_text("PICBENCH.TXT")
    results = {}
    for line in text.splitlines():
        parts = line.split()
        if len(parts) == 4:
            results[parts[0]] = (int(parts[1]), int(parts[2]), int(parts[3]))
    return results


def code_sizes(mapfile):
    """[(routine, bytes)] of the picture routines kept in a link map."""
    text = open(mapfile).read()
    text = text[text.index("Linker script and memory map"):]
    sizes = []
    for m in re.finditer(r"^ \.text\.(\S+)\s+0x[0-9a-f]+\s+0x([0-9a-f]+)", text, re.M):
        name = m.group(1)
        mangled = re.match(r"_ZN?(?:12_GLOBAL__N_1)?(\d+)", name)
        if mangled:
            name = name[len(mangled.group(0)):][:int(mangled.group(1))]
        if re.fullmatch(r"GETPIC|PUTPIC\w*|putgeometry|fb_(get|put|xor)", name):
            sizes.append((name, int(m.group(2), 16)))
    return sizes


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("com")
    ap.add_argument("--cycles", type=int, default=20000)
    ap.add_argument("--artifacts")
    ap.add_argument("--maps")
    args = ap.parse_args()

    results = run(args.com, args.cycles, args.artifacts)
    if "movsw" not in results:
        print("picbench: no result for rep movsw in PICBENCH.TXT", file=sys.stderr)
        return 1
    mbytes, mrep, mcounts = results["movsw"]
    per_byte = mcounts / mrep / mbytes

    def cycles_of(counts, rep):
        return counts / rep / PIT_HZ * 1000.0 * args.cycles

    print("DOS build in DOSBox (machine=tandy, core=normal, cycles=fixed %d), PIT channel 0 mode 2"
          % args.cycles)
    print("rep movsw of %d bytes from B800h: %.0f counts, about %.0f cycles a run"
          % (mbytes, mcounts / mrep, cycles_of(mcounts, mrep)))
    print("%-40s %6s %9s %7s  %s" % ("routine", "bytes", "cycles", "ratio", "goal"))
    allmet = True
    for key, label, goal in CASES:
        if key not in results:
            print("%-40s missing from PICBENCH.TXT" % label)
            allmet = False
            continue
        nbytes, rep, counts = results[key]
        ratio = counts / rep / nbytes / per_byte
        if goal is None:
            verdict = "-"
        elif ratio <= goal:
            verdict = "<= %.1f met" % goal
        else:
            verdict = "<= %.1f NOT met" % goal
            allmet = False
        print("%-40s %6d %9.0f %7.2f  %s" % (label, nbytes, cycles_of(counts, rep), ratio, verdict))
    print("DOS goals %s" % ("met" if allmet else "NOT met"))
    for prog in ("PIXOR", "ORDEX") if args.maps else ():
        path = os.path.join(args.maps, prog + ".map")
        if os.path.exists(path):
            sizes = code_sizes(path)
            print("%s picture code: %s = %d bytes" % (
                prog, ", ".join("%s %d" % s for s in sizes), sum(n for _, n in sizes)))
    return 0 if allmet else 1


if __name__ == "__main__":
    sys.exit(main())
