#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""PIXOR and ORDEX on a full FAT floppy in DOSBox (machine=tandy).

Each run gets a 720 KB floppy image made with mtools (mformat, mcopy):
ABCD.LST with 59 lines and its clips ABCD1..ABCD59.GRA, NOTES.TXT, a
folder OLD with two files, and FILLER.BIN, random bytes that leave exactly
the free clusters the case asks for. DOSBox mounts it as A: (imgmount -t
floppy); the programs run from C:. The image is big enough to fill the root
directory's fourth sector, where DOSBox's FAT driver puts a cluster's worth
of bytes written into an empty file when no cluster is free.

PIXOR /T is installed for A:\\ABCD (the list exists: A to append, first
number 60), SHOW9 shows its scene, and the hot key and D clip the whole
screen (32004 bytes: 32 clusters of 1024 bytes; the list of 4071 bytes fills
4 clusters, so its next line needs a fifth):

  pixor  full         no free cluster: no image, no line
         image-only   32 free, room for the image but not the line's cluster:
                      no image, no line
         room         33 free: ABCD60.GRA is the scene, the list gains its line
  ctrlz  mark         the list ends in a Ctrl-Z; DOSBox's FAT driver ignores
                      the write of 0 bytes that cuts it there, so PIXOR
                      refuses: no image, no line
         mark-text    the same with older text after the Ctrl-Z: the mark
                      hides nothing, no cut is needed, and the capture lands
                      after that text, its unended last line ended first
  ordex  full         ORDEX /T on A:\\ABCD, no free cluster: renaming entry 2
                      cannot save the list, so the file keeps its name and
                      the row says "List not saved (disk full?) -- nothing
                      renamed."; a description and Q: the box "ORDEX problem
                      ..." that says the list could not be written and asks
                      "Leave ORDEX without saving them?"; N goes back to the
                      list, Q asks again, Y ends ORDEX with exit code 0
         room         the same keys with 4 free clusters, the room for the
                      new list beside the old one: the list names NEWNAME.GRA
                      with its description, exit code 0

Afterwards the image is read back with mcopy: every file that was on it is
there with its bytes (but for what the case changes: the capture, the renamed
clip, the saved list), nothing else is, the free clusters are as expected
and fsck.fat -n finds no fault in the file system.
Text screens are read with DOSBox's own font (learned at the start of each
run); a step whose screen does not come is reported and the run goes on, so
that what a program did to the disk is reported too.

usage: test_fulldisk.py --dos DIR --fbtool FBTOOL --tool ORDEX_E2E_TOOL
                        [--only pixor|ctrlz|ordex] [--artifacts DIR] [--keep]
  --dos   the folder with PIXOR.COM, SHOW9.COM and ORDEX.COM
"""
import argparse
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from dosbox import DOSBox, DOSBoxError, errorlevel_lines, report  # noqa: E402
from textscreen import font_commands, learn_font, screen_rows  # noqa: E402
from scene import Scene, render, with_crosshair  # noqa: E402
import ordex_scenario as scenario  # noqa: E402

FSCK = shutil.which("fsck.fat") or "/usr/sbin/fsck.fat"
MTOOLS_ENV = dict(os.environ, MTOOLS_SKIP_CHECK="1", MTOOLSRC="/dev/null")
CLUSTER = 1024                     # a 720 KB floppy: 2 sectors of 512 bytes
CLIPS = 59                         # 59 lines of 69 bytes: 4071, 4 clusters
LINE = scenario.LINE
FIRST = CLIPS + 1                  # the number PIXOR is given
WHOLE = 32004                      # D at once: the whole screen
NOTES = b"".join(b"Notes on the clips, line %d: kept as they are.\r\n" % i for i in range(60))
LEFTOVER = b"ABCD60.GRA     5   3    16 an older line that an editor left...\r\nABCD61.GRA  ..."


class StepFailed(Exception):
    pass


def read(path):
    with open(path, "rb") as f:
        return f.read()


def clusters(n):
    return (n + CLUSTER - 1) // CLUSTER


# ---- the floppy image ------------------------------------------------------------------

def mtool(*cmd):
    r = subprocess.run(list(cmd), env=MTOOLS_ENV, capture_output=True, text=True)
    if r.returncode != 0:
        raise StepFailed("%s failed (%d): %s" % (" ".join(cmd), r.returncode, (r.stderr + r.stdout).strip()))
    return r.stdout


def fsck(img):
    """(faults, files, used, total): fsck.fat -n's report of the image, its
    faults as text ("" when none)."""
    r = subprocess.run([FSCK, "-n", img], capture_output=True, text=True)
    out = (r.stdout + r.stderr).strip()
    m = re.search(r"(\d+) files, (\d+)/(\d+) clusters", out)
    lines = [s for s in out.splitlines()[1:] if not re.search(r"\d+ files, \d+/\d+ clusters", s)]
    faults = "" if r.returncode == 0 and m else " / ".join(lines[:12]) or "fsck.fat exit %d" % r.returncode
    if m is None:
        return faults, None, None, None
    return faults, int(m.group(1)), int(m.group(2)), int(m.group(3))


def free_clusters(img):
    faults, _, used, total = fsck(img)
    if used is None:
        raise StepFailed("fsck.fat cannot read %s: %s" % (img, faults))
    return total - used


def make_floppy(img, files, free, work):
    """A 720 KB FAT12 image holding FILES (name -> bytes, OLD\\NAME in the
    folder OLD) and FILLER.BIN, which leaves FREE clusters free. Returns
    FILES with FILLER.BIN."""
    stage = os.path.join(work, "stage")
    os.makedirs(stage)
    mtool("mformat", "-i", img, "-C", "-f", "720", "::")
    if any("\\" in n for n in files):
        mtool("mmd", "-i", img, "::OLD")
    for name, data in files.items():
        host = os.path.join(stage, name.replace("\\", "_"))
        with open(host, "wb") as f:
            f.write(data)
        mtool("mcopy", "-i", img, host, "::" + name.replace("\\", "/"))
    left = free_clusters(img)
    if left < free + 1:
        raise StepFailed("only %d clusters free before the filler" % left)
    files = dict(files)
    files["FILLER.BIN"] = random.Random(left).randbytes((left - free) * CLUSTER)
    host = os.path.join(stage, "FILLER.BIN")
    with open(host, "wb") as f:
        f.write(files["FILLER.BIN"])
    mtool("mcopy", "-i", img, host, "::FILLER.BIN")
    got = free_clusters(img)
    if got != free:
        raise StepFailed("the image has %d free clusters, %d were wanted" % (got, free))
    shutil.rmtree(stage)
    return files


def files_on(img, names, into):
    """What the image holds: (name -> bytes of each of NAMES that mcopy can
    read, name -> mcopy's complaint for the others, the names of the other
    files mdir lists). Names are upper case, OLD\\NAME in a folder."""
    os.makedirs(into)
    got, unreadable = {}, {}
    for i, name in enumerate(sorted(names)):
        host = os.path.join(into, "%d" % i)
        r = subprocess.run(["mcopy", "-n", "-m", "-i", img, "::/" + name.replace("\\", "/"), host],
                           env=MTOOLS_ENV, capture_output=True, text=True)
        if r.returncode == 0 and os.path.exists(host):
            got[name] = read(host)
        else:
            unreadable[name] = " ".join((r.stderr + r.stdout).split())
    listed = mtool("mdir", "-/", "-b", "-i", img, "::").splitlines()
    others = sorted(set(e[3:].replace("/", "\\").upper() for e in listed
                        if e.startswith("::/") and not e.endswith("/")) - set(names))
    return got, unreadable, others


def first_difference(a, b):
    n = min(len(a), len(b))
    return next((i for i in range(n) if a[i] != b[i]), n)


def check_floppy(case, img, want, want_free, work, problems):
    """The image holds exactly WANT, with WANT_FREE clusters free and no
    fault fsck.fat can find."""
    faults, nfiles, used, total = fsck(img)
    if faults:
        problems.append("%s: fsck.fat finds faults: %s" % (case, faults))
    try:
        got, unreadable, others = files_on(img, want, os.path.join(work, "after"))
    except StepFailed as e:
        problems.append("%s: the image cannot be read back: %s" % (case, e))
        return
    for name in sorted(want):
        if name not in got:
            problems.append("%s: %s (%d bytes) is gone from the image (%s)"
                            % (case, name, len(want[name]), unreadable[name]))
        elif got[name] != want[name]:
            at = first_difference(got[name], want[name])
            problems.append("%s: %s differs from byte %d: %d bytes, was %d; there %r, was %r"
                            % (case, name, at, len(got[name]), len(want[name]),
                               got[name][at:at + 40], want[name][at:at + 40]))
    for name in others:
        problems.append("%s: %r appeared on the image" % (case, name))
    if used is not None and total - used != want_free:
        problems.append("%s: %d clusters free afterwards, expected %d" % (case, total - used, want_free))


# ---- text on the screen ----------------------------------------------------------------

def within(row, text):
    """Whether row shows text, where one cell may read as ? (the blinking
    cursor over a character)."""
    if text in row:
        return True
    for i in range(len(row) - len(text) + 1):
        seen = row[i:i + len(text)]
        if sum(a != b for a, b in zip(seen, text)) == 1 and seen.count("?") - text.count("?") == 1:
            return True
    return False


def wait_texts(box, font, texts, what, timeout=10):
    """Waits until every text shows: a string on any row, a (row, string)
    pair on that row (from 1). StepFailed with the rows seen otherwise.
    Returns the rows."""
    last = {}

    def shows(rows, t):
        if isinstance(t, tuple):
            return within(rows[t[0] - 1], t[1])
        return any(within(r, t) for r in rows)

    def ok():
        last["rows"] = rows = screen_rows(box, font)
        return rows if all(shows(rows, t) for t in texts) else None

    try:
        return box.wait_until(ok, timeout, what, 0.2)
    except DOSBoxError as e:
        rows = ["%2d %s" % (i, r) for i, r in enumerate(last.get("rows", []), 1) if r]
        raise StepFailed("%s: %s; the screen shows:\n    %s" % (what, str(e).splitlines()[0], "\n    ".join(rows)))


class Run:
    """One DOSBox run with A: mounted; steps that fail are noted and the run
    goes on while DOSBox lives, so that the disk is checked in any case."""

    def __init__(self, case, args, work, img, programs):
        self.case, self.args, self.work = case, args, work
        self.drive = os.path.join(work, "c")
        os.makedirs(self.drive)
        for n in ("PIXOR.COM", "SHOW9.COM", "ORDEX.COM"):
            shutil.copy(os.path.join(args.dos, n), self.drive)
        helper = os.path.join(work, "helper")
        os.makedirs(helper)
        self.commands = font_commands(helper) + ["pause", 'imgmount a "%s" -t floppy' % img] \
            + programs + errorlevel_lines("EL") + ["exit"]
        self.problems = []
        self.box = None
        self.font = None

    def __enter__(self):
        self.box = DOSBox(self.drive, self.commands, keep=self.args.keep,
                          artifacts=os.path.join(self.args.artifacts, self.case))
        self.box.__enter__()
        try:
            self.font = learn_font(self.box)
            self.box.key("space")                 # PAUSE
        except BaseException:
            self.box.__exit__(*sys.exc_info())
            raise
        return self

    def __exit__(self, exc_type, exc, tb):
        noted = exc_type is not None and issubclass(exc_type, (StepFailed, DOSBoxError))
        if noted:
            self.note(exc)
        try:
            if (exc_type is None or noted) and self.box.running():
                try:
                    self.box.wait_exit(20)
                except DOSBoxError as e:
                    self.note(e)
            if self.problems:
                self.box.mark_failed()
        finally:
            if noted:
                self.box.__exit__(None, None, None)
            else:
                self.box.__exit__(exc_type, exc, tb)
        return noted

    def note(self, e):
        self.problems.append("%s: %s" % (self.case, e))

    def step(self, texts, what, keys=(), text=None, timeout=10):
        """Waits for the texts (a failure is noted), then presses keys and
        types text (with Enter) unless DOSBox has ended."""
        try:
            wait_texts(self.box, self.font, texts, what, timeout)
        except StepFailed as e:
            self.note(e)
            if not self.box.running():
                raise
        time.sleep(0.2)                    # after a step that failed nothing tells when the screen is still
        if keys:
            self.box.key(*keys, delay=50)
        if text is not None:
            self.box.line(text)

    def exit_code(self):
        return self.box.exit_code("EL")


# ---- the cases ---------------------------------------------------------------------------

def base_files(args, work):
    made = os.path.join(work, "made")
    os.makedirs(made)
    subprocess.run([args.tool, "clips", made, str(CLIPS)], check=True)
    files = {"ABCD.LST": read(os.path.join(made, "ABCD.LST"))}
    for i in range(1, CLIPS + 1):
        files["ABCD%d.GRA" % i] = read(os.path.join(made, "ABCD%d.GRA" % i))
    files["NOTES.TXT"] = NOTES
    files["OLD\\README.TXT"] = b"Clips of last year.\r\n"
    files["OLD\\OLD1.GRA"] = files["ABCD7.GRA"]
    return files


PIXOR_CASES = {
    # case: (free clusters, what follows the list's lines, the capture lands)
    "pixor": [("full", 0, b"", False),
              ("image-only", clusters(WHOLE), b"", False),
              ("room", clusters(WHOLE) + 1, b"", True)],
    "ctrlz": [("mark", 200, b"\x1a", False),
              ("mark-text", 200, b"\x1a" + LEFTOVER, True)],
}


def wait_frame(box, rgb, what, timeout=15):
    try:
        box.wait_until(lambda: box.frame() == rgb, timeout, what, 0.1)
    except DOSBoxError as e:
        raise StepFailed(str(e).splitlines()[0])


def pixor_case(args, tmp, group, case, free, tail, lands):
    name = "%s-%s" % (group, case)
    work = os.path.join(tmp, name)
    os.makedirs(work)
    files = base_files(args, work)
    lines = files["ABCD.LST"]
    files["ABCD.LST"] = lines + tail
    assert len(lines) == CLIPS * LINE and clusters(len(lines) + LINE) > clusters(len(lines))
    img = os.path.join(work, "A.IMG")
    files = make_floppy(img, files, free, work)
    scene = Scene(args.fbtool, work)
    fb, whole, scene_rgb = scene.pixels, scene.whole(), scene.rgb
    with Run(name, args, work, img, ["PIXOR /T", "SHOW9"]) as run:
        run.step(["Four letter name for the clip files? ...."], "PIXOR's first question", text="abcd")
        run.step(["Full pathname for .GRA and ABCD.LST?"], "the directory question", text="a:\\")
        run.step(["A:\\ABCD.LST already exists.", "ppend to it?"], "the question for the list", keys=["a"])
        run.step(["What is the first Clip Number to use?"], "the number question", text=str(FIRST))
        wait_frame(run.box, scene_rgb, "SHOW9's scene")
        run.box.hotkey()
        wait_frame(run.box, render(with_crosshair(fb, 160, 100)), "the cross-hair over the scene")
        run.box.key("d")
        wait_frame(run.box, scene_rgb, "the scene again after D")
        time.sleep(0.5)                       # the save after the screen comes back shows nothing (no room)
        run.box.key("Return")                 # SHOW9 ends; the pop-up returned before
    problems = run.problems
    want, want_free = dict(files), free
    if lands:
        want["ABCD%d.GRA" % FIRST] = whole
        ended = tail == b"" or tail.endswith((b"\r", b"\n"))
        want["ABCD.LST"] = (lines + tail + (b"" if ended else b"\r\n")
                            + scenario.listline("ABCD%d.GRA" % FIRST, 319, 199, WHOLE))
        want_free = (free - clusters(WHOLE)
                     - (clusters(len(want["ABCD.LST"])) - clusters(len(lines + tail))))
    check_floppy(name, img, want, want_free, work, problems)
    return problems


ORDEX_PROBLEM = ["ORDEX problem ...", "ABCD.LST could not be written.  Is the disk full or write-protected?",
                 "The list file was left as it was; changes since its last save are not in it.",
                 "Leave ORDEX without saving them?   Yes or No"]


def ordex_case(args, tmp, case, free):
    """ORDEX /T on A:\\ABCD with FREE clusters: Rename entry 2, describe it,
    Q. With 0 free nothing can be saved; with the list's 4 clusters free
    each save fits (the new list is written beside the old one)."""
    name = "ordex-" + case
    work = os.path.join(tmp, name)
    os.makedirs(work)
    files = base_files(args, work)
    img = os.path.join(work, "A.IMG")
    files = make_floppy(img, files, free, work)
    room = free >= clusters(len(files["ABCD.LST"]))
    with Run(name, args, work, img, ["ORDEX /T"]) as run:
        run.step(["Four letter name for the clip list? ...."], "ORDEX's first question", text="abcd")
        run.step(["[Optional] full pathname to ABCD?"], "the directory question", text="a:\\")
        run.step([(8, "ABCD1.GRA"), (9, "ABCD2.GRA")], "the list screen", keys=["Down"])
        run.box.key("r")                      # keys typed ahead are taken in order
        run.box.line("newname.gra")
        if room:
            run.step([(9, "NEWNAME.GRA")], "the new name on the entry's row")
        else:
            run.step([(9, "List not saved (disk full?) -- nothing renamed.")],
                     "the message on the entry's row after Rename", keys=["space"])
            run.step([(9, "ABCD2.GRA")], "the old name on the entry's row")
        run.box.key("d")
        run.box.line("Clip two")
        run.step([(9, "Clip two")], "the description", keys=["q"])
        if not room:
            run.step(ORDEX_PROBLEM, "the failed save at Q", keys=["n"])
            run.step([(9, "ABCD2.GRA"), (9, "Clip two")], "the list again after N", keys=["q"])
            run.step(ORDEX_PROBLEM, "the failed save at the second Q", keys=["y"])
        run.box.wait_exit(20)
        if run.exit_code() != 0:
            run.note("ORDEX ended with exit code %s" % run.exit_code())
    want = dict(files)
    if room:
        lst = scenario.lines(files["ABCD.LST"])
        lst[1] = scenario.with_desc(b"NEWNAME.GRA".ljust(13) + lst[1][13:], b"Clip two")
        want["ABCD.LST"] = b"".join(lst)
        want["NEWNAME.GRA"] = want.pop("ABCD2.GRA")
    check_floppy(name, img, want, free, work, run.problems)
    return run.problems


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--dos", required=True, help="folder with PIXOR.COM, SHOW9.COM, ORDEX.COM")
    ap.add_argument("--fbtool", required=True)
    ap.add_argument("--tool", required=True, help="ordex_e2e_tool")
    ap.add_argument("--only", choices=["pixor", "ctrlz", "ordex"])
    ap.add_argument("--artifacts", default=None)
    ap.add_argument("--keep", action="store_true")
    args = ap.parse_args()
    args.dos, args.fbtool, args.tool = (os.path.abspath(p) for p in (args.dos, args.fbtool, args.tool))
    for prog in ("mformat", "mcopy", "mmd", "mdir", FSCK):
        if shutil.which(prog) is None:
            print("missing program: %s (scripts/deps.sh installs mtools and dosfstools)" % prog)
            return 1
    tmp = tempfile.mkdtemp(prefix="test_fulldisk-")
    args.artifacts = os.path.abspath(args.artifacts or os.path.join(tmp, "artifacts"))
    problems = []
    groups = [args.only] if args.only else ["pixor", "ctrlz", "ordex"]
    for group in groups:
        cases = [(c, lambda c=c: pixor_case(args, tmp, group, *c)) for c in PIXOR_CASES.get(group, [])]
        if group == "ordex":
            cases = [((c, free), lambda c=c, free=free: ordex_case(args, tmp, c, free))
                     for c, free in (("full", 0), ("room", clusters(CLIPS * LINE)))]
        for c, run in cases:
            started = time.monotonic()
            try:
                got = run()
            except (StepFailed, DOSBoxError) as e:
                got = ["%s-%s: %s" % (group, c[0], e)]
            problems += got
            print("%s-%s: %s (%.1f s)" % (group, c[0], "FAILED" if got else "passed", time.monotonic() - started))
    return report("test_fulldisk", tmp, args.keep, problems)


if __name__ == "__main__":
    sys.exit(main())
