#!/usr/bin/env python3
"""ORDEX.COM /T in DOSBox (machine=tandy) on a list of 12 clips cut by the
project's own GETPIC (ordex_e2e_tool clips).

The same key steps also run on the virtual machine (ordex_e2e_tool expect),
which gives the screen ORDEX must show before each step. In DOSBox every
text cell must hold only its foreground and background colours (and no
foreground where the cell is blank), and a Mode 9 screen must equal, pixel
for pixel, the 2 x 2 rendering of the clip drawn by PUTPIC at 0, 0 on a
cleared screen. Afterwards the .LST and the folder must hold exactly the
expected bytes and files, worked out here from the list as it was made.

Run 1: page down and back, describe an entry, rename a clip file, erase one,
view two (one of them the whole screen), quit.
Run 2: describe an entry, Ctrl-Break: the save prompt, Y writes the list and
ORDEX ends with exit code 255.

DOSBox runs through the project harness e2e/dosbox.py.

usage: test_ordex.py --com ORDEX.COM --tool ordex_e2e_tool [--keep]
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from dosbox import DOSBox, DOSBoxError, FRAME_W, FRAME_H  # noqa: E402

PALETTE = [
    (0x00, 0x00, 0x00), (0x00, 0x00, 0xAA), (0x00, 0xAA, 0x00), (0x00, 0xAA, 0xAA),
    (0xAA, 0x00, 0x00), (0xAA, 0x00, 0xAA), (0xAA, 0x55, 0x00), (0xAA, 0xAA, 0xAA),
    (0x55, 0x55, 0x55), (0x55, 0x55, 0xFF), (0x55, 0xFF, 0x55), (0x55, 0xFF, 0xFF),
    (0xFF, 0x55, 0x55), (0xFF, 0x55, 0xFF), (0xFF, 0xFF, 0x55), (0xFF, 0xFF, 0xFF),
]

# DOSBox opens a redirection even when the IF is false: the exit code is
# the content of whichever file is not empty.
COMMANDS = [
    "ORDEX /T",
    "IF ERRORLEVEL 255 ECHO 255> RC255.TXT",
    "IF NOT ERRORLEVEL 1 ECHO 0> RC0.TXT",
    "exit",
]

HARNESS_FILES = {"ORDEX.COM", "RC255.TXT", "RC0.TXT"}


def keys(text):
    """xdotool key names that type TEXT (letters, digits, blanks, full stops)."""
    names = {" ": "space", ".": "period"}
    return " ".join(names.get(c, c) for c in text)


# ---- images --------------------------------------------------------------------------

def read_ppm(data):
    """(width, height, bytes) of a binary PPM."""
    parts = []
    pos = 0
    while len(parts) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        parts.append(data[pos:end])
        pos = end
    assert parts[0] == b"P6", "not a binary PPM"
    return int(parts[1]), int(parts[2]), data[pos + 1:]


class Frame:
    """The 640 x 400 frame as raw RGB bytes."""

    def __init__(self, data):
        self.w, self.h, self.px = FRAME_W, FRAME_H, data

    def region(self, x0, y0, w, h):
        rows = []
        for y in range(y0, y0 + h):
            i = 3 * (y * self.w + x0)
            rows.append(self.px[i:i + 3 * w])
        return b"".join(rows)


def text_mismatches(shot, screen):
    """Cells whose colours in the screenshot differ from the expected screen."""
    lines = screen.splitlines()
    _, ccol, crow, cvis = lines[0].split()
    cursor = (int(ccol), int(crow)) if cvis == "1" else None
    bad = []
    if shot.w < 640 or shot.h < 400:
        return ["screenshot too small"]
    for r in range(1, 26):
        row = lines[r]
        for c in range(1, 81):
            cell = row[4 * (c - 1):4 * c]
            ch, fg, bg = int(cell[:2], 16), int(cell[2], 16), int(cell[3], 16)
            seen = set()
            for y in range((r - 1) * 16, r * 16):
                i = 3 * (y * shot.w + (c - 1) * 8)
                line = shot.px[i:i + 24]
                for k in range(0, 24, 3):
                    seen.add(tuple(line[k:k + 3]))
            allowed = {PALETTE[fg], PALETTE[bg]}
            blank = ch in (0x00, 0x20, 0xFF)
            if not seen <= allowed:
                bad.append("col %d row %d: colours %s, want fg %d bg %d" % (c, r, sorted(seen), fg, bg))
            elif blank and fg != bg and PALETTE[fg] in seen and cursor != (c, r):
                bad.append("col %d row %d: blank cell shows colour %d" % (c, r, fg))
            elif not blank and fg != bg and PALETTE[fg] not in seen:
                bad.append("col %d row %d: character %02X not shown" % (c, r, ch))
    return bad


def mode9_mismatches(shot, ppm):
    w, h, want = read_ppm(ppm)
    if shot.w < w or shot.h < h:
        return ["screenshot too small"]
    got = shot.region(0, 0, w, h)
    if got == want:
        return []
    diff = sum(1 for i in range(0, len(want), 3) if got[i:i + 3] != want[i:i + 3])
    return ["%d of %d pixels differ from the PUTPIC rendering" % (diff, w * h)]


# ---- one scenario ------------------------------------------------------------------------

def run_scenario(name, args, tmp, steps, problems):
    """Runs STEPS on the virtual machine and in DOSBox; returns the folders
    (made clips, DOSBox drive, virtual machine results)."""
    base = os.path.join(tmp, name)
    made = os.path.join(base, "made")
    drive = os.path.join(base, "c")
    expect = os.path.join(base, "expect")
    os.makedirs(made)
    subprocess.run([args.tool, "clips", made, "12"], check=True)
    shutil.copytree(made, drive)
    shutil.copy(args.com, os.path.join(drive, "ORDEX.COM"))
    stepsfile = os.path.join(base, "steps.txt")
    with open(stepsfile, "w") as f:
        f.write("\n".join(steps) + "\n")
    r = subprocess.run([args.tool, "expect", made, stepsfile, expect])
    if r.returncode != 0:
        problems.append("%s: the run on the virtual machine failed" % name)
        return made, drive, expect
    # the virtual machine worked on its own copy: the made folder is untouched
    try:
        drive_in_dosbox(name, drive, expect, steps, os.path.join(base, "artifacts"), problems)
    except DOSBoxError as e:
        problems.append("%s: %s (artifacts in %s)" % (name, e, os.path.join(base, "artifacts")))
    return made, drive, expect


def drive_in_dosbox(name, drive, expect, steps, artifacts, problems):
    """Types the steps in DOSBox, each once the screen is the one expected."""
    with DOSBox(drive, COMMANDS, artifacts=artifacts, start_timeout=40) as box:
        for i, step in enumerate(steps + [None]):
            txt = os.path.join(expect, "screen%d.txt" % i)
            ppm = os.path.join(expect, "screen%d.ppm" % i)
            if not os.path.exists(txt) and not os.path.exists(ppm):
                break
            if os.path.exists(ppm):
                with open(ppm, "rb") as f:
                    want, check = f.read(), mode9_mismatches
            else:
                with open(txt) as f:
                    want, check = f.read(), text_mismatches
            deadline = time.monotonic() + (40 if i == 0 else 15)
            while True:
                bad = check(Frame(box.frame()), want)
                if not bad:
                    break
                if time.monotonic() > deadline:
                    shot = box.screenshot("step%02d.png" % i)
                    box.mark_failed()
                    problems.append("%s: screen before step %d (%s) is not as expected (%s): %s"
                                    % (name, i, step, os.path.basename(shot), "; ".join(bad[:5])))
                    return
                time.sleep(0.2)
            if step is not None:
                time.sleep(0.2)
                box.key(*step.split(), delay=50)
        box.wait_exit(30)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def check_folder(name, drive, expect, want_files, want_list, want_code, problems):
    got = set(os.listdir(drive))
    if got - HARNESS_FILES != want_files or "ORDEX.COM" not in got:
        problems.append("%s: files %s, want %s" % (name, sorted(got), sorted(want_files | HARNESS_FILES)))
    vm_files = set(os.listdir(os.path.join(expect, "drive")))
    if vm_files != want_files:
        problems.append("%s: the virtual machine left %s" % (name, sorted(vm_files)))
    lst = read(os.path.join(drive, "ABCD.LST")) if "ABCD.LST" in got else b""
    if lst != want_list:
        problems.append("%s: ABCD.LST is\n%r\nwant\n%r" % (name, lst, want_list))
    for f in sorted(got & vm_files):
        if read(os.path.join(drive, f)) != read(os.path.join(expect, "drive", f)):
            problems.append("%s: %s differs from the virtual machine's" % (name, f))
    rc = "".join(read(os.path.join(drive, f)).decode("latin-1").strip()
                 for f in ("RC0.TXT", "RC255.TXT") if f in got)
    if rc != str(want_code):
        problems.append("%s: exit code %s, want %s" % (name, rc, want_code))
    vm_rc = read(os.path.join(expect, "exit.txt")).decode().strip()
    if vm_rc != str(want_code):
        problems.append("%s: exit code %s on the virtual machine" % (name, vm_rc))


def lines(lst):
    return [lst[i:i + 69] for i in range(0, len(lst), 69)]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--com", required=True)
    ap.add_argument("--tool", required=True)
    ap.add_argument("--keep", action="store_true")
    args = ap.parse_args()
    args.com = os.path.abspath(args.com)
    args.tool = os.path.abspath(args.tool)
    for prog in ("dosbox", "Xvfb", "xdotool", "import"):
        if not shutil.which(prog):
            print("missing program:", prog)
            return 1
    tmp = tempfile.mkdtemp(prefix="test_ordex-")
    problems = []

    # Run 1: page down and back, describe entry 2, rename entry 3, erase
    # entry 5, view entry 7 (line 6 after the erase) and the whole-screen
    # clip on page 1, quit.
    steps = [
        "A B C D Return Return",
        "Next", "Prior",
        "Down", "d", keys("Clip two") + " Return",
        "Down", "r", keys("newname.gra") + " Return",
        "Down", "Down", "e", "y",
        "Down", "v", "space",
        "Next", "v", "space",
        "q",
    ]
    made, drive, expect = run_scenario("run1", args, tmp, steps, problems)
    orig = lines(read(os.path.join(made, "ABCD.LST")))
    want = list(orig)
    want[1] = want[1][:27] + b"Clip two".ljust(40) + b"\r\n"
    want[2] = b"NEWNAME.GRA".ljust(13) + want[2][13:]
    del want[4]
    files = {"ABCD.LST", "NEWNAME.GRA"} | {"ABCD%d.GRA" % i for i in range(1, 13) if i not in (3, 5)}
    if not problems:
        check_folder("run1", drive, expect, files, b"".join(want), 0, problems)
        for f in files - {"ABCD.LST", "NEWNAME.GRA"}:
            if read(os.path.join(drive, f)) != read(os.path.join(made, f)):
                problems.append("run1: %s changed" % f)
        if read(os.path.join(drive, "NEWNAME.GRA")) != read(os.path.join(made, "ABCD3.GRA")):
            problems.append("run1: NEWNAME.GRA is not the renamed ABCD3.GRA")

    # Run 2: a change, then Ctrl-Break: the save prompt; Y writes the list.
    if not problems:
        steps = [
            "A B C D Return Return",
            "d", keys("broken off") + " Return",
            "ctrl+Pause",
            "y",
        ]
        made, drive, expect = run_scenario("run2", args, tmp, steps, problems)
        want = lines(read(os.path.join(made, "ABCD.LST")))
        want[0] = want[0][:27] + b"broken off".ljust(40) + b"\r\n"
        files = {"ABCD.LST"} | {"ABCD%d.GRA" % i for i in range(1, 13)}
        if not problems:
            check_folder("run2", drive, expect, files, b"".join(want), 255, problems)
            # the screen before the Y was the save prompt
            with open(os.path.join(expect, "screen4.txt")) as f:
                prompt = f.read().splitlines()
            row5 = "".join(chr(int(prompt[5][4 * i:4 * i + 2], 16)) for i in range(80)).rstrip()
            if row5 != "Save the list file?   Yes or No":
                problems.append("run2: the screen before Y is not the save prompt: %r" % row5)

    for p in problems:
        print("PROBLEM:", p)
    if args.keep or problems:
        print("files kept in", tmp)
    else:
        shutil.rmtree(tmp, ignore_errors=True)
    print("test_ordex", "FAILED" if problems else "PASSED")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
