#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""ORDEX.COM /T in DOSBox (machine=tandy) on a list of 12 clips cut by the
project's own GETPIC (ordex_e2e_tool clips).

The same key steps also run on the virtual machine (ordex_e2e_tool expect),
which gives the screen ORDEX must show before each step. In DOSBox every
text cell must show the expected character in its foreground and background
colours (read with the emulator's own font, learned in a short run first;
the cursor may cover a cell's lowest rows), and a Mode 9 screen must equal, pixel
for pixel, the 2 x 2 rendering of the clip drawn by PUTPIC at 0, 0 on a
cleared screen. Afterwards the .LST and the folder must hold exactly the
expected bytes and files, worked out here from the list as it was made.

Run 1: a short name and a missing directory refused at the setup dialog;
page down and back, describe an entry, rename a clip file (a taken name
refused and asked again, a name without an extension getting .GRA), erase
one, view two (one of them the whole screen), quit.
Run 2: describe an entry, Ctrl-Break: the save prompt, Y writes the list and
ORDEX ends with exit code 255.
Run 3: Esc at the setup dialog leaves ORDEX with exit code 0, nothing written.

DOSBox runs through the project harness e2e/dosbox.py; the steps and what
each run must leave are in e2e/ordex_scenario.py, shared with the terminal
test.

usage: test_ordex.py --com ORDEX.COM --tool ordex_e2e_tool [--keep]
"""
import argparse
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from dosbox import DOSBoxError, FRAME_W, FRAME_H  # noqa: E402
from emulators import emulator  # noqa: E402
import ordex_scenario as scenario  # noqa: E402
from ordex_scenario import read  # noqa: E402
from textscreen import Screen, font_commands, learn_font, screen_mismatches  # noqa: E402

# DOSBox opens a redirection even when the IF is false: the exit code is
# the content of whichever file is not empty. DONE.TXT tells that the lines
# have run (DOSBox also ends with exit; the npm package's emulators stay up,
# and their drive is read while they run).
COMMANDS = [
    "ORDEX /T",
    "IF ERRORLEVEL 255 ECHO 255> RC255.TXT",
    "IF NOT ERRORLEVEL 1 ECHO 0> RC0.TXT",
    "ECHO done> DONE.TXT",
]

HARNESS_FILES = frozenset({"ORDEX.COM", "RC255.TXT", "RC0.TXT", "DONE.TXT"})


# ---- images --------------------------------------------------------------------------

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


def mode9_mismatches(shot, ppm):
    w, h, want = scenario.read_ppm(ppm)
    if shot.w < w or shot.h < h:
        return ["screenshot too small"]
    got = shot.region(0, 0, w, h)
    if got == want:
        return []
    diff = sum(1 for i in range(0, len(want), 3) if got[i:i + 3] != want[i:i + 3])
    return ["%d of %d pixels differ from the PUTPIC rendering" % (diff, w * h)]


def emulator_font(emu, folder, attempts=2):
    """The emulator's text glyphs, learned in a run of their own (so that the
    batch lines around ORDEX stay as they are). The run only shows text, so
    an emulator that ends during it (the wasm build now and then) is started
    again."""
    os.makedirs(folder)
    for attempt in range(1, attempts + 1):
        try:
            with emulator(emu)(folder, font_commands(folder, on_drive=True), start_timeout=40,
                               artifacts=os.path.join(folder, "artifacts%d" % attempt)) as box:
                return learn_font(box)
        except DOSBoxError:
            if attempt == attempts:
                raise


# ---- one scenario ------------------------------------------------------------------------

def run_scenario(name, args, tmp, steps, problems):
    """Runs STEPS on the virtual machine and in DOSBox; returns the folders
    (made clips, DOSBox drive, virtual machine results)."""
    base = os.path.join(tmp, name)
    made, drive, expect, ok = scenario.prepare(args.tool, base, steps)
    shutil.copy(args.com, os.path.join(drive, "ORDEX.COM"))
    if not ok:
        problems.append("%s: the run on the virtual machine failed" % name)
        return made, drive, expect
    try:
        drive_in_dosbox(name, args.emulator, args.font, drive, expect, steps, os.path.join(base, "artifacts"), problems)
    except DOSBoxError as e:
        problems.append("%s: %s (artifacts in %s)" % (name, e, os.path.join(base, "artifacts")))
    return made, drive, expect


def drive_in_dosbox(name, emu, font, drive, expect, steps, artifacts, problems):
    """Types the steps in the emulator, each once the screen is the one expected."""
    commands = COMMANDS + (["exit"] if emu == "dosbox" else [])
    with emulator(emu)(drive, commands, artifacts=artifacts, start_timeout=40) as box:
        for i, step, path, picture in scenario.expected_screens(expect, steps):
            if picture:
                want, check = read(path), lambda frame, ppm: mode9_mismatches(Frame(frame), ppm)
            else:
                want, check = Screen.from_cells(path), lambda frame, screen: screen_mismatches(font, frame, screen)
            deadline = time.monotonic() + (40 if i == 0 else 15)
            while True:
                bad = check(box.frame(), want)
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
                box.key(*step.split(), delay=50)   # keys typed ahead are taken in order
        box.wait_file("DONE.TXT", timeout=30)
        box.sync(everything=True)
        if emu == "dosbox":
            box.wait_exit(30)


def exit_code(drive):
    """The exit code the batch lines wrote ("" when neither file was)."""
    got = os.listdir(drive)
    return "".join(read(os.path.join(drive, f)).decode("latin-1").strip()
                   for f in ("RC0.TXT", "RC255.TXT") if f in got)


def check_folder(name, drive, expect, want_files, want_list, want_code, problems, shown_code=None):
    """shown_code: the exit code the emulator reports where it differs from
    the program's (want_code, which the virtual machine must give)."""
    rc = exit_code(drive)
    if shown_code is not None:
        if rc != str(shown_code):
            problems.append("%s: exit code %s, the emulator reports %s here" % (name, rc, shown_code))
        rc = str(want_code)
    scenario.check_folder(name, drive, expect, rc, want_files, want_list, want_code,
                          problems, harness=HARNESS_FILES, needed={"ORDEX.COM"})


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--com", required=True)
    ap.add_argument("--tool", required=True)
    ap.add_argument("--keep", action="store_true")
    ap.add_argument("--emulator", default="dosbox", help="dosbox (default) or dosbox-x")
    args = ap.parse_args()
    args.com = os.path.abspath(args.com)
    args.tool = os.path.abspath(args.tool)
    for prog in ("dosbox", "Xvfb", "xdotool", "import") if args.emulator == "dosbox" else ("node", "convert"):
        if not shutil.which(prog):
            print("missing program:", prog)
            return 1
    tmp = tempfile.mkdtemp(prefix="test_ordex-")
    problems = []
    try:
        args.font = emulator_font(args.emulator, os.path.join(tmp, "font"))
    except (DOSBoxError, ValueError) as e:
        problems.append("could not learn the emulator's font: %s" % e)
        return scenario.report("test_ordex", tmp, args.keep, problems)

    made, drive, expect = run_scenario("run1", args, tmp, scenario.RUN1_STEPS, problems)
    files, want = scenario.run1_want(made)
    if not problems:
        check_folder("run1", drive, expect, files, want, 0, problems)
        scenario.check_run1_clips(drive, made, files, problems)

    if not problems:
        made, drive, expect = run_scenario("run2", args, tmp, scenario.RUN2_STEPS, problems)
        files, want = scenario.run2_want(made)
        if not problems:
            # DOSBox-X reports exit code 0 for a program that ends after a
            # Ctrl-Break, whatever code it ends with (PLATTEST BRK: 255 there too)
            check_folder("run2", drive, expect, files, want, 255, problems,
                         shown_code=None if args.emulator == "dosbox" else 0)
            prompt = os.path.join(expect, "screen%d.txt" % scenario.RUN2_PROMPT_SCREEN)
            row5 = scenario.screen_row(prompt, 5)
            if row5 != scenario.SAVE_PROMPT:
                problems.append("run2: the screen before Y is not the save prompt: %r" % row5)

    if not problems:
        made, drive, expect = run_scenario("run3", args, tmp, scenario.RUN3_STEPS, problems)
        files, want = scenario.run3_want(made)
        if not problems:
            check_folder("run3", drive, expect, files, want, 0, problems)

    return scenario.report("test_ordex", tmp, args.keep, problems)


if __name__ == "__main__":
    sys.exit(main())
