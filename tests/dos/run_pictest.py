#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs PICTEST.COM in DOSBox (machine=tandy): GETPIC and both PUTPIC forms
of the DOS build against a pixel model, every case at the line's ends and
every run length; passes when PICTEST.TXT reports no failure.

usage: run_pictest.py PICTEST.COM [--artifacts DIR]
"""
import argparse
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "e2e"))
from dosbox import DOSBox, make_drive  # noqa: E402

MINCASES = 400


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("com")
    ap.add_argument("--artifacts")
    args = ap.parse_args()
    with tempfile.TemporaryDirectory(prefix="pictest-") as tmp:
        drive = make_drive([args.com], os.path.join(tmp, "drive"))
        with DOSBox(drive, ["PICTEST", "exit"], artifacts=args.artifacts, run_root=tmp) as box:
            box.wait_exit(timeout=240)
            text = box.read_text("PICTEST.TXT")
    print(text.strip())
    last = text.split()[-4:] if text else []
    if len(last) != 4 or last[0] != "cases" or last[2] != "failures":
        print("run_pictest: PICTEST.TXT has no summary line", file=sys.stderr)
        return 1
    cases, failures = int(last[1]), int(last[3])
    if cases < MINCASES:
        print("run_pictest: only %d cases ran" % cases, file=sys.stderr)
        return 1
    return 0 if failures == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
