#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""PIXOR.COM and ORDEX.COM on processors older than a 386, in DOSBox-X
(the npm package's; machine=tandy, core=normal, which its 286 needs): with
cputype=8086 and cputype=286 each
program says "This program needs a 386 or better processor." and ends with
exit code 1, at once; with the 386 it starts (an unknown option then gets
its usage line and exit code 1, which needs the C++ code to run).

usage: test_cpu.py --dos DIR [--artifacts DIR]
"""
import argparse
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from dosbox import DOSBoxError, errorlevel_lines, make_drive  # noqa: E402
from emulators import emulator  # noqa: E402

MESSAGE = "This program needs a 386 or better processor."
PROGRAMS = ("PIXOR", "ORDEX")


def commands():
    lines = []
    for p in PROGRAMS:
        # /X: on a 386 the program gets as far as its option check and ends
        lines += ["%s /X > %s.OUT" % (p, p)] + errorlevel_lines(p + "EL", (0, 1, 255))
    return lines + ["echo done> DONE.TXT"]


def run(cpu, args, tmp):
    """The problems of one run with cputype CPU."""
    problems = []
    drive = make_drive([os.path.join(args.dos, p + ".COM") for p in PROGRAMS], os.path.join(tmp, cpu))
    box_class = emulator("dosbox-x")
    artifacts = os.path.join(args.artifacts, cpu) if args.artifacts else None
    try:
        with box_class(drive, commands(), extra="[cpu]\ncputype=%s\ncore=normal" % cpu, artifacts=artifacts,
                       run_root=tmp) as box:
            box.wait_file("DONE.TXT", timeout=60)
            box.sync(everything=True)
            for p in PROGRAMS:
                out = (box.read_text(p + ".OUT") or "").strip()
                code = box.exit_code(p + "EL")
                old = cpu != "386"
                if code != 1:
                    problems.append("%s on a %s: exit code %s, not 1" % (p, cpu, code))
                if old and out != MESSAGE:
                    problems.append("%s on a %s printed %r, not %r" % (p, cpu, out, MESSAGE))
                if not old and MESSAGE in out:
                    problems.append("%s on a 386 says it needs a 386" % p)
    except DOSBoxError as e:
        problems.append("%s: the run failed: %s" % (cpu, e))
    return problems


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--dos", required=True)
    ap.add_argument("--artifacts")
    args = ap.parse_args()
    problems = []
    with tempfile.TemporaryDirectory(prefix="cputest-") as tmp:
        for cpu in ("8086", "286", "386"):
            found = run(cpu, args, tmp)
            print("cputype=%s: %s" % (cpu, "; ".join(found) if found else "as it should be"))
            problems += found
    print("test_cpu", "FAILED" if problems else "PASSED")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
