#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""PIXOR.COM in DOSBox (machine=tandy), end to end.

Run 1, at the DOS prompt with PIXPROBE.COM reading memory and the screen:
  free memory; PIXOR /T with the dialog typed (abcd, c:\\clips); the installed
  report; free memory again (the resident size); a second start with another
  key than R (the active report, the copy stays); SHOW9 showing the test
  scene; the hot key and D: ABCD1.GRA is the scene's whole frame buffer,
  listed as 319 199 32004; the hot key, arrows, F11/F12 keys and Enter twice:
  ABCD2.GRA is that rectangle cut from the scene; the edge keys: ABCD3.GRA;
  after each pop-up the screen equals the scene again; the hot key in text
  mode gives no file and the stroke does not reach the prompt; a second
  start with R removes the copy, says so, and free memory is what it was
  before the installation; a third start installs afresh; then ORDEX.COM
  (if built) opens ABCD.LST and views ABCD2.GRA.
Run 2: forty pop-ups in a row over SHOW9's scene, forty clips listed; then
  R inside a pop-up: the screen stays the scene through the pop-up and the
  removal, SHOW9 still runs, the copy is gone and free memory is back.
Run 3: the dialog's directory: clips answered in C:\\WORK is kept as
  C:\\WORK\\CLIPS\\ (a capture after cd \\ goes there); an Append on a CD-ROM
  drive (mount -t cdrom) is refused and the directory asked again; a short
  name, NUL, a missing directory and drive each get their line; Esc, and
  Ctrl-C at the list question, leave with exit code 0 and nothing resident;
  under DOS 3.0 (ver set) PIXOR says what it needs and ends with code 1.

Expected pictures and clips come from fbtool (the project's own drawing on
the virtual machine). The figures (resident size, stack use) are printed;
the report's stack use is read after the second start of run 1, the pop-up
stack's after run 2, where no report ran.

usage: test_pixor.py --dos BUILD/dos --fbtool BUILD/host/fbtool [--keep]
                     [--measure] [--only 1|2|3]
  --measure  only install, measure and remove: prints the resident figures
"""
import argparse
import os
import re
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from dosbox import DOSBoxError, errorlevel_lines, make_drive, report  # noqa: E402
from emulators import emulator  # noqa: E402
from ordex_scenario import listline  # noqa: E402
from scene import Scene  # noqa: E402
import cheader  # noqa: E402
from textscreen import font_commands, learn_font, screen_rows, wait_rows  # noqa: E402

# the scratch area: the stream buffer, then the pop-up stack; the report
# and the removal use both as their stack
STACKFILL, STREAMBYTES, POPUPSTACKBYTES, USERSTACKBYTES = cheader.values(
    "pixor/pixor.h", "STACKFILL", "STREAMBYTES", "POPUPSTACKBYTES", "USERSTACKBYTES")
BOXV = "\xb3"                   # the box's vertical line (code page 437), as PIXPROBE SCREEN gives it
BOXL = "\u2502"                 # as the frame shows it
PROMPT = "C:\\>"                # the DOS prompt waiting for a command


class Problem(Exception):
    pass


def check(cond, what):
    if not cond:
        raise Problem(what)


def mapsymbol(mapfile, name):
    with open(mapfile) as f:
        for line in f:
            m = re.match(r"^\s+0x([0-9a-f]+)\s+%s(?: = .*)?$" % re.escape(name), line)
            if m:
                return int(m.group(1), 16)
    raise Problem("no symbol %s in %s" % (name, mapfile))


class Session:
    """One DOSBox run at the DOS prompt, with helpers that type commands
    and wait for what they leave on the mounted folder."""

    def __init__(self, box, drive, tools):
        self.box, self.drive, self.tools = box, drive, tools
        self.n = 0
        self.font = learn_font(box)     # also: the prompt is there
        box.line("cls")

    def wait_rows(self, *texts, timeout=20):
        """Waits until the frame shows each text as a row (or the start of one)."""
        wait_rows(self.box, self.font, *texts, timeout=timeout)

    def second_start(self, key):
        """PIXOR /T with a copy resident, the key at its question, and the
        prompt after it (the start waits up to a second for the copy to go)."""
        self.box.line("cls")
        self.box.line("PIXOR /T")
        self.wait_rows("You may press R now to remove it; any other key keeps it resident.")
        self.box.key(key)
        self.wait_rows(PROMPT)

    def path(self, name):
        return self.box.find(name)

    def clips(self, name):
        return self.box.find("CLIPS/" + name)

    def probe(self, *args, timeout=20):
        """Runs PIXPROBE with an output file of its own; returns its bytes."""
        self.n += 1
        out = "P%03d.TXT" % self.n
        self.box.line("PIXPROBE %s %s %s" % (args[0], out, " ".join(str(a) for a in args[1:])))
        p = self.box.wait_file(out, timeout=timeout)
        with open(p, "rb") as f:
            data = f.read()
        self.box.remove(out)
        return data

    def exit_code(self, tag):
        """The exit code of the program that just ended at the prompt, read
        through TAG.TXT (errorlevel_lines)."""
        for line in errorlevel_lines(tag):
            self.box.line(line)
        self.box.line("echo done > %sDONE.TXT" % tag)
        self.box.wait_file(tag + "DONE.TXT")
        return self.box.exit_code(tag)

    def free(self):
        return int(self.probe("FREE"))

    def segment(self):
        return int(self.probe("SEG"))

    def screen(self):
        """The 25 rows of the text screen as strings (code page 437 as latin-1)."""
        data = self.probe("SCREEN").decode("latin-1")
        return [r for r in data.split("\r\n")][:25]

    def wait_list(self, name, timeout=20):
        return self.box.wait_until(lambda: self.clips(name), timeout, "CLIPS\\" + name)


def stack_use(data):
    """Bytes used from the top of a stack area filled with STACKFILL."""
    for i, b in enumerate(data):
        if b != STACKFILL:
            return len(data) - i
    return 0


def install(s, name="abcd"):
    """PIXOR /T with the dialog typed (the keys wait in the BIOS buffer), up
    to the installed report and the prompt after it."""
    s.box.line("cls")
    s.box.line("PIXOR /T")
    s.box.line(name)
    s.box.line("c:\\clips")
    s.wait_list(name.upper() + ".LST")
    s.wait_rows(BOXL + " PIXOR installed for C:\\CLIPS\\%s. " % name.upper() + BOXL, PROMPT)


def listlines(s):
    p = s.clips("ABCD.LST")
    if p is None:
        return -1
    with open(p, "rb") as f:
        return f.read().count(b"\r\n")


def popup(s, keys, scene_png, shot, lines=None):
    """The hot key over the scene, the keys once the cross-hair shows, and the
    screen back to the scene. With lines: waits until the list holds that
    many lines, and a moment more for the pop-up to return (a hot key while a
    pop-up is under way is ignored; nothing shows when it has)."""
    before = s.box.frame()
    s.box.hotkey()
    s.box.wait_frame_change(before, timeout=10)
    s.box.key(*keys, delay=60)
    s.box.wait_frame_matches(scene_png, timeout=15, name=shot)
    if lines is not None:
        s.box.wait_until(lambda: listlines(s) == lines, 15, "%d lines in ABCD.LST" % lines)
        time.sleep(0.4)    # no sign of the pop-up's return: a short settle


def run1(args, tmp, figures):
    drive = os.path.join(tmp, "run1")
    make_drive([os.path.join(args.dos, n) for n in ("PIXOR.COM", "SHOW9.COM", "PIXPROBE.COM")], drive)
    ordex = os.path.join(args.dos, "ORDEX.COM")
    if os.path.exists(ordex):
        shutil.copy(ordex, drive)
    os.makedirs(os.path.join(drive, "CLIPS"))
    scene = Scene(args.fbtool, tmp)
    scene_png, cut = scene.png, scene.cut
    scratch = mapsymbol(os.path.join(args.dos, "PIXOR.map"), "SCRATCH")

    with emulator(args.emulator)(drive, font_commands(drive, on_drive=True),
                                 artifacts=os.path.join(args.artifacts, "run1"), keep=args.keep) as box:
        s = Session(box, drive, args)
        free0 = s.free()

        install(s)
        rows = s.screen()
        check(rows[1].rstrip() == BOXV + " PIXOR installed for C:\\CLIPS\\ABCD. " + BOXV,
              "installed report: %r" % rows[1])
        check(rows[3].rstrip() == "  HotKey to clip a Mode 9 screen:", "row 4: %r" % rows[3])
        check(rows[4].rstrip() == "  [LeftShift] + [RightShift] + T", "row 5: %r" % rows[4])
        check(rows[5].strip() == "", "row 6 not empty: %r" % rows[5])
        check(os.path.getsize(s.clips("ABCD.LST")) == 0, "ABCD.LST is not empty")
        free1 = s.free()
        seg = s.segment()
        check(seg != 0, "no copy answers on int 2Fh after the installation")
        figures["resident_paragraphs"] = free0 - free1

        # A second start, any key but R: the report, and the copy stays.
        s.second_start("x")
        rows = s.screen()
        check(rows[1].rstrip() == BOXV + " PIXOR active for C:\\CLIPS\\ABCD. " + BOXV,
              "active report: %r" % rows[1])
        check(rows[4].rstrip() == "You may press R now to remove it; any other key keeps it resident.",
              "row 5: %r" % rows[4])
        check(s.segment() == seg, "the copy went away after a second start without R")
        user = stack_use(s.probe("DUMP", seg, scratch, USERSTACKBYTES))
        figures["user_stack_used"] = "%d of %d" % (user, USERSTACKBYTES)
        check(user < USERSTACKBYTES, "the report used the whole stack area")

        # SHOW9's scene, and the pop-ups over it.
        box.line("SHOW9")
        box.wait_frame_matches(scene_png, timeout=15, name="scene.png")

        popup(s, ["d"], scene_png, "after-d.png", lines=1)
        p = box.wait_until(lambda: s.clips("ABCD1.GRA"), 10, "ABCD1.GRA")
        box.wait_until(lambda: os.path.getsize(p) == 32004, 10, "ABCD1.GRA of 32004 bytes")
        with open(p, "rb") as f:
            gra = f.read()
        check(gra == scene.whole(), "ABCD1.GRA is not the scene's frame buffer")
        with open(s.clips("ABCD.LST"), "rb") as f:
            lst = f.read()
        check(lst == listline("ABCD1.GRA", 319, 199, 32004), "list after D: %r" % lst)

        # (160, 100) -> first corner (157, 98); second corner (172, 110)
        popup(s, ["Left", "Left", "Left", "Up", "Up", "Return"]
              + ["Right"] * 10 + ["Down"] * 7 + ["F12", "shift+F12", "Return"],
              scene_png, "after-corners.png", lines=2)
        p = box.wait_until(lambda: s.clips("ABCD2.GRA"), 10, "ABCD2.GRA")
        want = cut(157, 98, 172, 110)
        box.wait_until(lambda: os.path.getsize(p) == len(want), 10, "ABCD2.GRA complete")
        with open(p, "rb") as f:
            check(f.read() == want, "ABCD2.GRA is not the rectangle (157,98)-(172,110)")

        # Edge and five-pixel keys: (0, 0) with Ctrl+Left and Ctrl+keypad-plus,
        # then F12 F12 shift+F12 Right: (6, 10); Ctrl+Right and Ctrl+keypad-star
        # for the other corner, F11 and shift+F11 back from it: (314, 194).
        popup(s, ["ctrl+Left", "ctrl+KP_Add", "F12", "F12", "shift+F12", "Right", "Return",
                  "ctrl+Right", "ctrl+KP_Multiply", "F11", "shift+F11", "Return"],
              scene_png, "after-edges.png", lines=3)
        p = box.wait_until(lambda: s.clips("ABCD3.GRA"), 10, "ABCD3.GRA")
        want = cut(6, 10, 314, 194)
        box.wait_until(lambda: os.path.getsize(p) == len(want), 10, "ABCD3.GRA complete")
        with open(p, "rb") as f:
            check(f.read() == want, "ABCD3.GRA is not the rectangle (6,10)-(314,194)")
        with open(s.clips("ABCD.LST"), "rb") as f:
            lst = f.read()
        check(lst == listline("ABCD1.GRA", 319, 199, 32004) + listline("ABCD2.GRA", 15, 12, 108)
              + listline("ABCD3.GRA", 308, 184, len(want)), "list after three clips: %r" % lst)

        # Back at the prompt in text mode: the hot key gives no file, and the
        # T does not reach the prompt (else the next command would fail); the
        # files are looked at again after the removal, later than any retry.
        box.key("Return")
        s.wait_rows(PROMPT)
        box.hotkey()
        # nothing shows when PIXOR is done with a hot key in text mode, and the
        # keys of a command typed meanwhile are not read and overflow the BIOS
        # buffer: a settle
        time.sleep(2.0)
        s.free()
        clips = ["ABCD.LST", "ABCD1.GRA", "ABCD2.GRA", "ABCD3.GRA"]
        check(box.listdir("CLIPS") == clips, "files after the hot key in text mode: %s" % box.listdir("CLIPS"))

        # A second start with R: removed, memory back as before. The second
        # start says so once the copy has gone.
        s.second_start("r")
        rows = s.screen()
        check(rows[1].rstrip() == BOXV + " PIXOR has been removed from memory. " + BOXV,
              "removal report: %r" % rows[1])
        check(box.listdir("CLIPS") == clips, "files after the hot key in text mode: %s" % box.listdir("CLIPS"))
        check(s.segment() == 0, "a copy still answers after R")
        free2 = s.free()
        check(free2 == free0, "free memory after the removal %d, before the installation %d" % (free2, free0))

        # A third start installs afresh, with the dialog.
        install(s, "wxyz")
        rows = s.screen()
        check(rows[1].rstrip() == BOXV + " PIXOR installed for C:\\CLIPS\\WXYZ. " + BOXV,
              "third start: %r" % rows[1])
        check(s.free() == free1, "the third installation keeps another size")
        s.second_start("r")
        check(s.free() == free0, "free memory after the second removal")

        # ORDEX opens the list PIXOR wrote and views ABCD2.GRA.
        if os.path.exists(ordex):
            clip_png = scene.shown(s.clips("ABCD2.GRA"), "clip2")
            worklist = BOXL + " PIXOR Work List:  C:\\CLIPS\\ABCD.LST " + BOXL
            box.line("cls")
            box.line("ORDEX /T")
            s.wait_rows("Four letter name for the clip list? ...")
            box.line("abcd")
            box.line("c:\\clips")
            s.wait_rows(worklist, "ABCD2.GRA ...")
            box.key("Down", "v")
            box.wait_frame_matches(clip_png, timeout=15, name="ordex-view.png")
            box.key("Return")
            s.wait_rows(worklist)
            box.key("q")
            s.wait_rows(PROMPT)
            s.free()
        else:
            figures["ordex"] = "not built: view skipped"


def run2(args, tmp, figures):
    drive = os.path.join(tmp, "run2")
    make_drive([os.path.join(args.dos, n) for n in ("PIXOR.COM", "SHOW9.COM", "PIXPROBE.COM")], drive)
    os.makedirs(os.path.join(drive, "CLIPS"))
    scene_png = Scene(args.fbtool, tmp).png
    moves = [["Right"], ["Left", "Left"], ["Up"], ["Down", "Down", "Down"], ["F11"], ["shift+F12"], []]
    scratch = mapsymbol(os.path.join(args.dos, "PIXOR.map"), "SCRATCH")
    with emulator(args.emulator)(drive, font_commands(drive, on_drive=True),
                                 artifacts=os.path.join(args.artifacts, "run2"), keep=args.keep) as box:
        s = Session(box, drive, args)
        free0 = s.free()
        install(s)
        seg = s.segment()
        box.line("SHOW9")
        box.wait_frame_matches(scene_png, timeout=15, name="scene.png")
        for i in range(40):
            popup(s, moves[i % 7] + ["Return"] + moves[(i + 3) % 7] + ["Return"], scene_png,
                  "after%02d.png" % (i + 1), lines=i + 1)
        box.wait_until(lambda: s.clips("ABCD40.GRA"), 10, "ABCD40.GRA")
        with open(s.clips("ABCD.LST"), "rb") as f:
            lines = f.read().split(b"\r\n")
        check(len(lines) == 41 and lines[-1] == b"", "forty list lines, got %d" % (len(lines) - 1))
        for i, line in enumerate(lines[:40]):
            check(line.startswith(b"ABCD%d.GRA" % (i + 1)), "line %d: %r" % (i + 1, line))
        figures["popups_in_a_row"] = 40

        # R inside a pop-up over the scene: the copy goes, and neither the
        # pop-up nor the removal writes on SHOW9's screen.
        before = box.frame()
        box.hotkey()
        box.wait_frame_change(before, timeout=10)
        box.key("r")
        box.wait_frame_matches(scene_png, timeout=15, name="after-r.png")
        scene = box.frame()
        watch_until = time.monotonic() + 1.5     # through the removal: every frame the scene
        while time.monotonic() < watch_until:
            if box.frame() != scene:
                check(False, "the scene changed during the removal (%s)" % box.screenshot("after-removal.png"))
            time.sleep(0.05)
        # SHOW9 still runs: a key ends it.
        before = box.frame()
        box.key("Return")
        box.wait_frame_change(before, timeout=10)
        s.wait_rows(PROMPT)
        check(s.segment() == 0, "a copy still answers after R inside the pop-up")
        check(s.free() == free0, "free memory after R inside the pop-up")
        # The freed block still holds the stack area, which no report used in
        # this run: how deep the pop-ups and the removal went.
        pop = stack_use(s.probe("DUMP", seg, scratch, POPUPSTACKBYTES))
        figures["popup_stack_used"] = "%d of %d" % (pop, POPUPSTACKBYTES)
        check(pop < POPUPSTACKBYTES, "the pop-ups used the whole pop-up stack")


def run3(args, tmp, figures):
    """The dialog's directory: a relative answer kept in full, and an Append
    on a CD-ROM drive refused before PIXOR stays."""
    drive = os.path.join(tmp, "run3")
    make_drive([os.path.join(args.dos, n) for n in ("PIXOR.COM", "SHOW9.COM", "PIXPROBE.COM")], drive)
    os.makedirs(os.path.join(drive, "WORK", "CLIPS"))
    os.makedirs(os.path.join(drive, "CLIPS"))
    cdrom = os.path.join(tmp, "run3-cdrom")
    os.makedirs(cdrom)
    with open(os.path.join(cdrom, "ABCD.LST"), "wb"):
        pass
    scene_png = Scene(args.fbtool, tmp).png
    commands = font_commands(drive, on_drive=True) + ['mount e "%s" -t cdrom' % cdrom]
    with emulator(args.emulator)(drive, commands, artifacts=os.path.join(args.artifacts, "run3"),
                                 keep=args.keep) as box:
        s = Session(box, drive, args)
        # clips typed in C:\WORK is C:\WORK\CLIPS\, also for a capture after cd \
        box.line("cd work")
        box.line("\\PIXOR /T")
        box.line("abcd")
        box.line("clips")
        s.wait_rows(BOXL + " PIXOR installed for C:\\WORK\\CLIPS\\ABCD. " + BOXL, "C:\\WORK>")
        box.line("cd \\")
        box.line("SHOW9")
        box.wait_frame_matches(scene_png, timeout=15, name="run3-scene.png")
        before = box.frame()
        box.hotkey()
        box.wait_frame_change(before, timeout=10)
        box.key("d")
        box.wait_until(lambda: s.path("WORK/CLIPS/ABCD1.GRA"), 15, "WORK\\CLIPS\\ABCD1.GRA")
        box.wait_frame_matches(scene_png, timeout=15, name="run3-after.png")
        box.key("Return")
        s.wait_rows(PROMPT)
        check(not s.clips("ABCD1.GRA"), "the capture went to C:\\CLIPS")
        s.second_start("r")
        # DOSBox's CD-ROM drive opens the list for writing and fails every
        # write: the Append is refused, the directory asked again
        box.line("cls")
        box.line("PIXOR /T")
        box.line("abcd")
        box.line("e:")
        s.wait_rows("E:\\ABCD.LST already exists.")
        box.key("a")
        box.line("5")
        s.wait_rows("Cannot write in E:\\ -- write-protected or read-only drive?  Please try again.")
        rows = [r.rstrip() for r in screen_rows(box, s.font)]
        at = rows.index(
            "Cannot write in E:\\ -- write-protected or read-only drive?  Please try again.")
        check(rows[at + 2] == "Full pathname for .GRA and ABCD.LST?", "after the message: %r" % rows[at + 2])
        box.line("c:\\clips")
        s.wait_rows(BOXL + " PIXOR installed for C:\\CLIPS\\ABCD. " + BOXL, PROMPT)
        check(sorted(os.listdir(cdrom)) == ["ABCD.LST"], "files on E: %s" % os.listdir(cdrom))
        s.second_start("r")
        # every refused answer says why; Esc leaves with nothing installed
        free = s.free()
        box.line("cls")
        box.line("PIXOR /T")
        s.wait_rows("Esc leaves without installing.", "Four letter name for the clip files? ....")
        refusals = [("ab", "The name must have four characters.  Please try again."),
                    ("nul", "DOS cannot use that name for files.  Please try again."),
                    ("wxyz", "Full pathname for .GRA and WXYZ.LST?"),
                    ("c:\\nodir", "Directory C:\\NODIR\\ does not exist.  Please try again."),
                    ("q:", "Drive Q: does not exist.  Please try again.")]
        for typed, row in refusals:
            box.line(typed)
            s.wait_rows(row)
        rows = [r.rstrip() for r in screen_rows(box, s.font)]
        at = rows.index("Drive Q: does not exist.  Please try again.")
        check(rows[at + 1] == "Full pathname for .GRA and WXYZ.LST?", "after the drive: %r" % rows[at + 1])
        box.key("Escape")
        s.wait_rows(PROMPT)
        code = s.exit_code("ESC")
        check(code == 0, "Esc in the dialog: exit code %s" % code)
        check(s.free() == free, "Esc in the dialog left memory taken")
        check(not s.clips("WXYZ.LST") and not s.path("WXYZ.LST"), "Esc in the dialog made a list")
        # Ctrl-C (code 3) at the D/A question leaves the same way
        box.line("cls")
        box.line("PIXOR /T")
        box.line("abcd")
        box.line("c:\\clips")
        s.wait_rows("C:\\CLIPS\\ABCD.LST already exists.")
        box.key("ctrl+c")
        s.wait_rows(PROMPT)
        code = s.exit_code("CTRL")
        check(code == 0, "Ctrl-C in the dialog: exit code %s" % code)
        check(s.free() == free, "Ctrl-C in the dialog left memory taken")
        # an older DOS: refused with its line and exit code 1, before any question
        box.line("cls")
        box.line("ver set 3 0")
        box.line("PIXOR /T")
        s.wait_rows("PIXOR needs DOS 3.10 or later.", PROMPT)
        code = s.exit_code("VER")
        check(code == 1, "DOS 3.0: exit code %s" % code)
        check(s.free() == free, "DOS 3.0: memory taken")
        rows = [r.rstrip() for r in screen_rows(box, s.font)]
        check(not any(r.startswith("Four letter name") for r in rows), "DOS 3.0: the dialog was shown")
    figures["dialog_directory"] = "relative answer kept in full; CD-ROM drive refused"
    figures["dialog_refusals"] = "short name, NUL, missing directory and drive named; Esc and Ctrl-C leave"
    figures["old_dos"] = "DOS 3.0 refused with exit code 1"


def measure(args, tmp, figures):
    """Free memory before, during and after residency; RESIDENTSIZE from the
    map; the deepest use of the stack that the second
    start's report and the removal share (no pop-up has run)."""
    drive = os.path.join(tmp, "measure")
    make_drive([os.path.join(args.dos, n) for n in ("PIXOR.COM", "PIXPROBE.COM")], drive)
    os.makedirs(os.path.join(drive, "CLIPS"))
    mapfile = os.path.join(args.dos, "PIXOR.map")
    figures["RESIDENTSIZE_paragraphs"] = (mapsymbol(mapfile, "__resident_end") + 15) // 16
    scratch = mapsymbol(mapfile, "SCRATCH")
    with emulator(args.emulator)(drive, font_commands(drive, on_drive=True),
                                 artifacts=os.path.join(args.artifacts, "measure"), keep=args.keep) as box:
        s = Session(box, drive, args)
        free0 = s.free()
        install(s)
        free1 = s.free()
        seg = s.segment()
        s.second_start("r")
        check(s.segment() == 0, "a copy still answers after R")
        free2 = s.free()
        user = s.probe("DUMP", seg, scratch, USERSTACKBYTES)
        figures["resident_paragraphs"] = free0 - free1
        figures["free_after_removal_equal"] = free2 == free0
        figures["user_stack_used_report_and_removal"] = "%d of %d" % (stack_use(user), USERSTACKBYTES)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--dos", required=True, help="folder with PIXOR.COM, SHOW9.COM, PIXPROBE.COM")
    ap.add_argument("--fbtool", help="the host fbtool")
    ap.add_argument("--artifacts", default=None)
    ap.add_argument("--keep", action="store_true")
    ap.add_argument("--measure", action="store_true")
    ap.add_argument("--only", choices=["1", "2", "3"])
    ap.add_argument("--emulator", default="dosbox", help="dosbox (default) or dosbox-x")
    args = ap.parse_args()
    tmp = tempfile.mkdtemp(prefix="test_pixor-")
    if args.artifacts is None:
        args.artifacts = os.path.join(tmp, "artifacts")
    figures = {}
    problems = []
    runs = [measure] if args.measure else [r for k, r in (("1", run1), ("2", run2), ("3", run3))
                                           if args.only in (None, k)]
    for run in runs:
        if run is not measure and not args.fbtool:
            ap.error("--fbtool is needed")
        try:
            run(args, tmp, figures)
        except (Problem, DOSBoxError) as e:
            problems.append("%s: %s" % (run.__name__, e))
    print("emulator: %s" % args.emulator)
    for k, v in figures.items():
        print("%s: %s" % (k, v))
    if "resident_paragraphs" in figures:
        print("resident bytes (paragraphs x 16, memory header included): %d"
              % (figures["resident_paragraphs"] * 16))
    return report("test_pixor", tmp, args.keep, problems)


if __name__ == "__main__":
    sys.exit(main())
