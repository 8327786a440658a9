#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs PLATTEST.COM in DOSBox (machine=tandy) with the e2e harness, types the
keys it asks for, and checks the result files it writes.

usage: run_plattest.py PLATTEST.COM [--keep]
"""
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "e2e"))
from dosbox import DOSBox, DOSBoxError, report  # noqa: E402

TIMEOUT = 180          # whole DOSBox session, seconds

# marker file written by PLATTEST -> keys to type (xdotool key arguments)
KEYS = [
    ("KEYS1.RDY", ["a", "F11", "Left", "ctrl+Right"]),
    ("KEYS2.RDY", ["b"]),
    ("KEYS3.RDY", ["a", "b", "c", "BackSpace", "d", "Escape", "x", "y", "F1", "z", "Return"]),
    ("KEYS4.RDY", ["q"] * 130 + ["BackSpace", "Return"]),
    ("BRK1.RDY", ["ctrl+Pause", "x"]),
    ("BRK2.RDY", ["ctrl+Pause"]),
]

COMMANDS = [
    "PLATTEST MAIN x/y > OUTMAIN.TXT",
    "IF ERRORLEVEL 200 IF NOT ERRORLEVEL 201 ECHO 200 > ELMAIN.TXT",
    "PLATTEST BRK > OUTBRK.TXT",
    "IF ERRORLEVEL 255 ECHO 255 > ELBRK.TXT",
    "PLATTEST HLT > OUTHLT.TXT",
    "IF ERRORLEVEL 6 IF NOT ERRORLEVEL 7 ECHO 6 > ELHLT.TXT",
    "PLATTEST OUT > OUTOUT.TXT",
    "IF ERRORLEVEL 255 ECHO 255 > ELOUT.TXT",
    "PLATTEST KW > OUTKW.TXT",
    "IF ERRORLEVEL 255 ECHO 255 > ELKW.TXT",
    "exit",
]


# DOSBox creates the target of a redirection even when the IF before it is
# false, so an exit code is proven by what the file holds, not by the file.
def read(path):
    try:
        with open(path, "rb") as f:
            return f.read().decode("latin-1")
    except FileNotFoundError:
        return None


def main():
    com = os.path.abspath(sys.argv[1])
    keep = "--keep" in sys.argv
    tmp = tempfile.mkdtemp(prefix="plattest-")
    drive = os.path.join(tmp, "c")
    os.mkdir(drive)
    shutil.copy(com, os.path.join(drive, "PLATTEST.COM"))

    problems = []
    step = 0
    try:
        with DOSBox(drive, COMMANDS, cycles="max", run_root=tmp,
                    artifacts=os.path.join(tmp, "artifacts")) as box:
            start = time.monotonic()
            while box.running() and time.monotonic() - start < TIMEOUT:
                if step < len(KEYS) and os.path.exists(os.path.join(drive, KEYS[step][0])):
                    time.sleep(0.3)  # PLATTEST reads its keys after the file is closed: no sign of that
                    box.key(*KEYS[step][1], delay=40)
                    step += 1
                time.sleep(0.1)
            if box.running():
                problems.append("DOSBox did not finish within %d s (keys step %d)" % (TIMEOUT, step))
    except DOSBoxError as e:
        problems.append("DOSBox run failed at keys step %d: %s" % (step, e))

    def need(cond, what):
        if not cond:
            problems.append(what)

    for run, lines_needed in (("MAIN", 60), ("BRK", 6), ("HLT", 3), ("OUT", 4), ("KW", 4)):
        text = read(os.path.join(drive, "R%s.TXT" % run))
        if text is None:
            problems.append("R%s.TXT missing" % run)
            continue
        print(text.rstrip())
        lines = text.splitlines()
        need(lines and lines[-1] == "END", "R%s.TXT does not end with END" % run)
        need(not [x for x in lines if x.startswith("FAIL")], "R%s.TXT has failures" % run)
        need(len([x for x in lines if x.startswith("ok ")]) >= lines_needed,
             "R%s.TXT has too few results" % run)
    need(str(200) in (read(os.path.join(drive, "ELMAIN.TXT")) or ""), "MAIN run: exit code not 200")
    need(str(255) in (read(os.path.join(drive, "ELBRK.TXT")) or ""), "BRK run: exit code not 255")
    need(str(6) in (read(os.path.join(drive, "ELHLT.TXT")) or ""), "HLT run: exit code not 6")
    need(str(255) in (read(os.path.join(drive, "ELOUT.TXT")) or ""), "OUT run: exit code not 255")
    need(str(255) in (read(os.path.join(drive, "ELKW.TXT")) or ""), "KW run: exit code not 255")
    out = read(os.path.join(drive, "OUTMAIN.TXT")) or ""
    need(out == "Runtime error 200\r\n", "MAIN run: stdout %r, not 'Runtime error 200'" % out)
    for run in ("BRK", "HLT", "OUT", "KW"):
        out = read(os.path.join(drive, "OUT%s.TXT" % run))
        need(out == "", "%s run: stdout %r, want nothing" % (run, out))

    return report("PLATTEST", tmp, keep, problems)


if __name__ == "__main__":
    sys.exit(main())
