#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""No clip file and no list line lost: PIXOR and ORDEX in DOSBox
(machine=tandy) or DOSBox-X, on clip folders and list files as real disks
hold them.

Every case gets a drive C: of its own (the programs, C:\\CLIPS with the
case's files), installs PIXOR /T for C:\\CLIPS\\ABCD and clips SHOW9's scene
with the hot key and D (the whole screen). Afterwards the folder is compared
byte for byte with what the rules below give.

  own-file    a new list, the user's own ABCD2.GRA there: two captures give
              ABCD1.GRA and ABCD3.GRA, ABCD2.GRA stays, the list names both
  delete      ABCD.LST and its ABCD1.GRA, installed with D: the list is
              emptied, the capture gives ABCD2.GRA, ABCD1.GRA stays
  list-gone   the list deleted after the installation: the capture makes it
              anew with its one line
  refused-sign
              no number left (first number 9998, one capture): the hot key
              over the scene is refused with the beep; DOSBox-X shows the
              screen blanked while it sounds, DOSBox the scene unchanged
  failed-sign the folder removed after the installation: the capture cannot
              be saved; its two low beeps with the screen blanked as above,
              nothing written, no folder made
  LIST CASES  (lf, cr, no-eol, ctrlz-mid, ctrlz-tail, ctrlz-end, dup, empty-line, n101,
              n1000) the list on C:\\CLIPS, PIXOR installed with A and the
              first number past its clips, one capture, then ORDEX: Describe
              entry 1 and Q
  truename    DOS's own name (int 21h AH=60h) for each spelling of the name
              table in tests/common/hostile_names.h is the one given there
  self-spelling
              a list naming itself as ABCD.LSTX: Erase drops the entry, the
              list stays, its other lines byte for byte
  other-list  BEST.LST names ABCD1.GRA: Erase of it from ABCD.LST keeps the
              file and names BEST.LST; clipkit check BEST.LST is clean
  probe-some, probe-all
              directories ABCD.$$0 to $$2 (or all ten) made with md: PIXOR
              installs and ORDEX saves (or both say the names are taken)
  together    a list of LISTSIZE entries; ORDEX views entry 1 and the hot key
              and D clip that view, a key back, Describe entry 1, Q; ORDEX
              again opens the list, Describe and Q keep every line

The reading rules (both programs): a line ends at CR LF, CR or LF; Ctrl-Z
bytes are not text; empty lines make no entry; the first 67 characters of a
line count. PIXOR appends its line after the last one (ending that line with
CR LF when it has no line end; a run of Ctrl-Z at the very end it may cut);
ORDEX writes back an entry it changed in list form (67 characters and CR
LF) and every other byte as it was, empty lines and the lines past the
LISTSIZE entries it holds (ordex/state.h) included. They are modelled
once here: entries(), pixor_appended(), ordex_saved().

usage: test_lists.py --dos BUILD/dos --fbtool BUILD/host/fbtool --clipkit BUILD/host/clipkit
                     [--emulator dosbox|dosbox-x] [--only CASE,...] [--keep]
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from dosbox import DOSBoxError, make_drive, report  # noqa: E402
from emulators import crashes, emulator  # noqa: E402
import cheader  # noqa: E402
import mode9  # noqa: E402
from ordex_scenario import listline  # noqa: E402
from textscreen import PALETTE, font_commands, screen_rows, started  # noqa: E402

LISTSIZE = cheader.values("ordex/state.h", "LISTSIZE")
LINECHARS = cheader.values("common/cliplist.h", "LINECHARS")
CR, LF, CRLF, CTRLZ = b"\r", b"\n", b"\r\n", b"\x1a"
WHOLE = 32004                      # D at first: the whole screen
PROMPT = "C:\\>"
WORKLIST = "PIXOR Work List:  C:\\CLIPS\\ABCD.LST"


class Problem(Exception):
    pass


# ---- the rules, once ----------------------------------------------------------------

def lines_of(data):
    """(text, end) of every line: a line ends at CR LF, CR or LF, or at the
    end of the data; Ctrl-Z bytes are skipped; end is the offset after the
    line end."""
    out, text, i = [], bytearray(), 0
    while i < len(data):
        c = data[i:i + 1]
        i += 1
        if c == CTRLZ:
            continue
        if c in (CR, LF):
            if c == CR and data[i:i + 1] == LF:
                i += 1
            out.append((bytes(text), i))
            text = bytearray()
        else:
            text += c
    if text:
        out.append((bytes(text), len(data)))
    return out


def entries(data):
    """The entries of a list: its non-empty lines, up to 67 characters each."""
    return [t[:LINECHARS] for t, _ in lines_of(data) if t]


def pixor_appended(data, line):
    """The list after PIXOR appends LINE (Ctrl-Z at the very end cut)."""
    data = data.rstrip(CTRLZ)
    if data and data[-1:] not in (CR, LF):
        data += CRLF
    return data + line


def ordex_saved(data, descs):
    """The list as ORDEX saves it, DESCS (entry number -> text) described:
    a described entry in list form (67 characters, and CR LF where its line
    had a line end), every other byte as it was."""
    out, start, n = b"", 0, 0
    for text, end in lines_of(data):
        piece = data[start:end]
        if text:
            n += 1
            if n in descs and n <= LISTSIZE:
                text = text[:LINECHARS].ljust(LINECHARS)
                piece = text[:27] + descs[n].ljust(40) + (CRLF if data[end - 1:end] in (CR, LF) else b"")
        out, start = out + piece, end
    return out + data[start:]


def spellings():
    """(spelling, the name DOS opens for it or "") of tests/common/hostile_names.h."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "common", "hostile_names.h")
    with open(path) as f:
        text = f.read()
    table = text[text.index("spellings()"):]
    table = table[:table.index("};")]
    return re.findall(r'\{"([^"]*)", "([^"]*)"\}', table)


# ---- the lists --------------------------------------------------------------------

def entry(i, name=None):
    """A list line (67 characters) for clip i, its numbers those of a clip."""
    w, h = 5 + i * 7 % 300, 3 + i * 5 % 190
    return listline(name or "ABCD%d.GRA" % i, w, h, mode9.gra_size(w + 1, h + 1),
                    "clip %d as the user described it" % i)[:LINECHARS]


def joined(numbers, ends):
    """The lines of NUMBERS, line i ended by ends(i) (bytes)."""
    return b"".join(entry(n) + ends(k) for k, n in enumerate(numbers))


def five(end):
    return joined(range(1, 6), lambda k: end)


ROUND = (CRLF, LF, CR)
LIST_CASES = {
    "lf": five(LF),
    "cr": five(CR),
    "no-eol": five(CRLF)[:-2],
    "ctrlz-mid": joined([1, 2], lambda k: CRLF) + CTRLZ + joined([3, 4, 5], lambda k: CRLF),
    "ctrlz-tail": joined([1, 2, 3, 4], lambda k: CRLF) + CTRLZ + joined([5], lambda k: CRLF),
    "ctrlz-end": five(CRLF) + CTRLZ * 3,
    "dup": joined([1, 2, 2, 3, 4], lambda k: CRLF),
    "empty-line": CRLF + joined([1, 2], lambda k: CRLF) + CRLF + CRLF + joined([3], lambda k: CRLF),
    "long-short": entry(1) + CRLF + entry(2) + b" and more text past column 67" + CRLF + entry(3)[:26] + CRLF
                  + entry(4) + CRLF,
    "n101": joined(range(1, 102), lambda k: CRLF),
    "n1000": joined(range(1, 1001), lambda k: ROUND[k % 3] if k < 999 else CRLF),
}


def last_number(data):
    return max(int(t[4:t.index(b".")]) for t in entries(data))


# ---- a run ------------------------------------------------------------------------

def differs(got, want, show=80):
    """'' when equal, else where and how GOT differs from WANT (SHOW bytes
    of both from there)."""
    if got is None:
        return "missing"
    if got == want:
        return ""
    at = next((i for i in range(min(len(got), len(want))) if got[i] != want[i]), min(len(got), len(want)))
    text = "%d bytes, want %d; they differ from byte %d" % (len(got), len(want), at)
    return text + (": there %r, want %r" % (got[at:at + show], want[at:at + show]) if show else "")


def picture_frame(gra):
    """The 640 x 400 frame of a picture put at 0, 0 on a cleared Mode 9 screen."""
    w, h = mode9.gra_header(gra)
    out = bytearray()
    for y in range(200):
        row = b"".join(PALETTE[mode9.gra_pixel(gra, x, y) if x < w and y < h else 0] * 2 for x in range(320))
        out += row * 2
    return bytes(out)


class Run:
    """One emulator run on a drive of its own, at the DOS prompt."""

    def __init__(self, args, name, files):
        self.args, self.name = args, name
        shutil.rmtree(os.path.join(args.tmp, name), ignore_errors=True)     # a case run again starts afresh
        self.drive = make_drive([os.path.join(args.dos, n)
                                 for n in ("PIXOR.COM", "ORDEX.COM", "SHOW9.COM", "PIXPROBE.COM")],
                                os.path.join(args.tmp, name))
        os.makedirs(os.path.join(self.drive, "CLIPS"))
        for n, data in files.items():
            with open(os.path.join(self.drive, "CLIPS", n), "wb") as f:
                f.write(data)
        self.files = dict(files)
        self.box = emulator(args.emulator)(self.drive, font_commands(self.drive, on_drive=True),
                                           artifacts=os.path.join(args.artifacts, name), keep=args.keep)

    def __enter__(self):
        self.font = started(self.box)
        return self

    def __exit__(self, *exc):
        if exc[0] is not None:
            self.box.mark_failed()
        return self.box.__exit__(*exc)

    def rows(self):
        return screen_rows(self.box, self.font)

    def wait_screen(self, ok, what, timeout=15):
        """Waits until ok(rows) holds; Problem with the rows seen otherwise."""
        seen = {}

        def look():
            seen["rows"] = self.rows()
            return ok(seen["rows"])
        try:
            return self.box.wait_until(look, timeout, what, 0.15)
        except DOSBoxError as e:
            shown = "\n    ".join("%2d %s" % (i, r) for i, r in enumerate(seen.get("rows", []), 1) if r)
            raise Problem("%s; the screen shows:\n    %s" % (str(e).splitlines()[0], shown))

    def wait_text(self, *texts, timeout=15):
        self.wait_screen(lambda rows: all(any(t in r for r in rows) for t in texts), "%s on the screen" % (texts,),
                         timeout)

    def command(self, text):
        """TEXT at a cleared prompt."""
        self.box.line("cls")
        self.wait_screen(lambda rows: [r for r in rows if r] == [PROMPT], "a cleared prompt")
        self.box.line(text)

    def wait_prompt(self, timeout=15):
        self.wait_screen(lambda rows: PROMPT in rows, "the DOS prompt", timeout)

    def read(self, name):
        p = self.box.find("CLIPS/" + name)
        if p is None:
            return None
        with open(p, "rb") as f:
            return f.read()

    # ---- PIXOR

    def install(self, list_answer=None, first=None):
        self.command("PIXOR /T")
        self.wait_text("Four letter name for the clip files?")
        self.box.line("abcd")
        self.wait_text("Full pathname for .GRA and ABCD.LST?")
        self.box.line("c:\\clips")
        if list_answer:
            self.wait_text("C:\\CLIPS\\ABCD.LST already exists.", "ppend to it?")
            self.box.key(list_answer)
        if first is not None:
            self.wait_text("What is the first Clip Number to use?")
            self.box.line(str(first))
        self.wait_text("PIXOR installed for C:\\CLIPS\\ABCD.")
        self.wait_prompt()

    def capture(self, screen):
        """The hot key and D over SCREEN (the frame showing); waits until the
        list has changed and stays so. Returns the name its last entry gives
        and that file's bytes."""
        box = self.box
        before = self.read("ABCD.LST")
        box.wait_until(lambda: box.frame() == screen, 15, "the Mode 9 screen before the hot key", 0.1)
        box.hotkey()
        box.wait_until(lambda: box.frame() != screen, 10, "the cross-hair", 0.1)
        box.key("d")
        box.wait_until(lambda: box.frame() == screen, 15, "the screen back after D", 0.1)
        seen = {"data": before, "since": time.monotonic()}

        def changed():
            data, now = self.read("ABCD.LST"), time.monotonic()
            if data != seen["data"]:
                seen["data"], seen["since"] = data, now
            return data != before and now - seen["since"] >= 0.3
        try:
            box.wait_until(changed, 15, "ABCD.LST changed")
        except DOSBoxError as e:
            raise Problem("the capture left ABCD.LST as it was (%s); CLIPS holds %s"
                          % (str(e).splitlines()[0], box.listdir("CLIPS")))
        last = (entries(seen["data"] or b"") or [b""])[-1]
        name = last[:12].strip().decode("cp437")
        return name, self.read(name) if name else None

    def capture_over_scene(self):
        self.command("SHOW9")
        got = self.capture(self.args.scene)
        self.box.key("Return")
        self.wait_prompt()
        return got

    # ---- ORDEX

    def ordex(self, first, what="ORDEX"):
        """ORDEX /T on C:\\CLIPS\\ABCD, up to its list screen with FIRST on
        row 8; a screen of its own before the list (a notice) is answered
        with a key. Returns the notices' rows."""
        self.command("ORDEX /T")
        self.wait_text("Four letter name for the clip list?")
        self.box.line("abcd")
        self.wait_text("[Optional] full pathname to ABCD?")
        self.box.line("c:\\clips")
        notices, last = [], [None]

        def ready(rows):
            if WORKLIST in rows[1]:
                return rows[7].startswith(first)
            if any(r.startswith("C:\\>") for r in rows):
                raise Problem("%s ended without its list screen; it showed %s, then:\n    %s"
                              % (what, [[r for r in n if r] for n in notices], "\n    ".join(r for r in rows if r)))
            if any("[Optional] full pathname" in r for r in rows):
                return False
            if any(rows) and rows == last[0] and rows not in notices:
                notices.append(rows)
                self.box.key("space")
            last[0] = rows
            return False
        rows = self.wait_screen(lambda rows: ready(rows) and rows, "ORDEX's list screen with %s on row 8" % first, 30)
        return [[r for r in n if r] for n in notices + [notice_rows(rows)] if any(n)]

    def describe(self, text):
        """D on the highlighted entry 1: TEXT as its description."""
        self.box.key("d")
        self.wait_screen(lambda rows: len(rows[7]) <= 35, "the description field of entry 1")
        self.box.line(text)
        self.wait_screen(lambda rows: rows[7][35:35 + len(text)] == text, "%r on row 8" % text)

    def quit(self):
        self.box.key("q")
        self.wait_prompt()


def notice_rows(rows):
    """What a list screen shows in the rows it otherwise leaves empty (under
    the box, between the entries and the command bar)."""
    return [r for i, r in enumerate(rows) if r and (i in (3, 4, 6, 17, 19, 20, 21) or i == 18 and r != "[more]")]


# ---- the cases --------------------------------------------------------------------

def check_folder(run, want, problems):
    """CLIPS holds exactly WANT (name -> bytes)."""
    got = run.box.listdir("CLIPS")
    if sorted(got) != sorted(want):
        problems.append("%s: CLIPS holds %s, want %s" % (run.name, got, sorted(want)))
    for name in sorted(set(got) & set(want)):
        bad = differs(run.read(name), want[name], 80 if name.endswith(".LST") else 0)
        if bad:
            problems.append("%s: %s: %s" % (run.name, name, bad))


def user_clip(seed):
    return mode9.make_gra(21, 13, lambda x, y: (x * 3 + y * 5 + seed) % 16)


def whole(n):
    return listline("ABCD%d.GRA" % n, 319, 199, WHOLE)


# name: (files before, the answer to the list question, DOS commands after
# the installation, captures, the clip numbers the list must name)
CAPTURE_CASES = {
    "own-file": ({"ABCD2.GRA": user_clip(1)}, None, [], 2, [1, 3]),
    "delete": ({"ABCD.LST": whole(1), "ABCD1.GRA": user_clip(2)}, "d", [], 1, [2]),
    "list-gone": ({}, None, ["del c:\\clips\\abcd.lst"], 1, [1]),
}


def capture_case(args, name, problems):
    files, answer, commands, captures, numbers = CAPTURE_CASES[name]
    with Run(args, name, files) as run:
        run.install(answer)
        bad = differs(run.read("ABCD.LST") or b"", b"")
        if bad:
            problems.append("%s: ABCD.LST after the installation: %s" % (name, bad))
        for c in commands:
            run.command(c)
            run.wait_screen(lambda rows: PROMPT + c in rows and PROMPT in rows[rows.index(PROMPT + c):], "%s done" % c)
        for _ in range(captures):
            run.capture_over_scene()
        want = {n: d for n, d in files.items() if n != "ABCD.LST"}
        want.update(("ABCD%d.GRA" % n, args.whole) for n in numbers)
        want["ABCD.LST"] = b"".join(whole(n) for n in numbers)
        check_folder(run, want, problems)


def list_case(args, name, problems):
    """The list, a capture, ORDEX: Describe entry 1 and Q."""
    data = LIST_CASES[name]
    first = last_number(data) + 1
    with Run(args, name, {"ABCD.LST": data}) as run:
        run.install("a", first)
        clip, gra = run.capture_over_scene()
        line = whole(first)
        if clip != "ABCD%d.GRA" % first or gra != args.whole:
            problems.append("%s: the capture gave %s (%s bytes), want ABCD%d.GRA, the scene"
                            % (name, clip, None if gra is None else len(gra), first))
        after = run.read("ABCD.LST") or b""
        want = pixor_appended(data, line)
        if entries(after) != entries(want) or not after.endswith(line) or not after.startswith(data.rstrip(CTRLZ)):
            problems.append("%s: the list after the capture: %s" % (name, differs(after, want)))
        notices = run.ordex(entry(1)[:9].decode())
        run.describe("hello")
        run.quit()
        bad = differs(run.read("ABCD.LST"), ordex_saved(want, {1: b"hello"}))
        if bad:
            problems.append("%s: the list after ORDEX (notices %s): %s" % (name, notices, bad))


def together_case(args, name, problems):
    """ORDEX and PIXOR one after the other on a list of LISTSIZE entries."""
    pic = user_clip(3)
    w, h = mode9.gra_header(pic)
    data = listline("ABCD1.GRA", w - 1, h - 1, len(pic), "viewed")[:LINECHARS] + CRLF \
        + joined(range(2, LISTSIZE + 1), lambda k: CRLF)
    last = LISTSIZE + 1
    with Run(args, name, {"ABCD.LST": data, "ABCD1.GRA": pic}) as run:
        run.install("a", last)
        run.ordex("ABCD1.GRA")
        run.box.key("v")
        clip, gra = run.capture(picture_frame(pic))
        if clip != "ABCD%d.GRA" % last or gra is None or len(gra) != WHOLE:
            problems.append("%s: the capture in the view gave %s, want ABCD%d.GRA of %d bytes"
                            % (name, clip, last, WHOLE))
        line = whole(last)
        run.box.key("Return")
        run.wait_text(WORKLIST)
        run.describe("hello")
        run.quit()
        want = ordex_saved(pixor_appended(data, line), {1: b"hello"})
        bad = differs(run.read("ABCD.LST"), want)
        if bad:
            problems.append("%s: the list after the first ORDEX: %s" % (name, bad))

        # ORDEX again: it opens the list and shows the last entry, or says
        # that it holds only part; a change and Q keep every line
        notices = run.ordex("ABCD1.GRA", "ORDEX started again")
        run.describe("again")
        for page in range(1, last // 10 + (last % 10 > 0)):
            run.box.key("Next")
            try:
                run.wait_screen(lambda rows: rows[7].startswith("ABCD%d.GRA" % (10 * page + 1)),
                                "page %d" % (page + 1), 5)
            except Problem:
                break
        rows = run.rows()
        shown = any(r.startswith("ABCD%d.GRA" % last) for r in rows[7:17])
        notices += [notice_rows(rows)] if notice_rows(rows) else []
        print("%s: ORDEX started again shows %s" % (name, "ABCD%d.GRA" % last if shown else notices))
        if not shown and not notices:
            problems.append("%s: the second ORDEX neither shows ABCD%d.GRA nor says it holds part of the list"
                            % (name, last))
        run.quit()
        bad = differs(run.read("ABCD.LST"), ordex_saved(want, {1: b"again"}))
        if bad:
            problems.append("%s: the list after the second ORDEX: %s" % (name, bad))


def watch_sign(box, screen, seconds, crosshair_first=False):
    """Frames for SECONDS: is one blank (the sign), and is one neither the
    scene nor blank (a frame drawn while the register changed counts as
    either when each row is the scene's or black)? With crosshair_first,
    frames before the first scene or blank one (the cross-hair still on)
    are not looked at. Returns (blank seen, what the other frame was)."""
    seen = {"black": False, "other": None, "settled": not crosshair_first}
    width = len(screen) // 400             # the bytes of one row of the frame
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        f = box.frame()
        if not any(f):
            seen["black"] = seen["settled"] = True
        elif f == screen:
            seen["settled"] = True
        elif seen["settled"] and seen["other"] is None:
            rows = [(f[i:i + width], screen[i:i + width]) for i in range(0, len(f), width)]
            bad = [y for y, (r, want) in enumerate(rows) if r != want and any(r)]
            if len(f) != len(screen) or bad:
                seen["other"] = "%d bytes, %d rows neither, the first %s" % (len(f), len(bad), bad[:1])
        time.sleep(0.03)
    box.wait_until(lambda: box.frame() == screen, 5, "the scene again after the sign", 0.05)
    return seen["black"], seen["other"]


def check_sign(args, name, black, other, problems):
    if other:
        problems.append("%s: a frame that is neither the scene nor blank (%s)" % (name, other))
    if args.emulator == "dosbox-x" and not black:
        problems.append("%s: the screen was not blanked while the sound played" % name)
    if args.emulator == "dosbox" and black:
        problems.append("%s: DOSBox showed a blank screen (it ignores the video-enable bit)" % name)


def refused_case(args, name, problems):
    """No number left: the hot key over the scene is refused with the error
    beep, and while it sounds the screen is blanked through the mode
    register (DOSBox-X shows it; DOSBox 0.74 ignores that register's
    video-enable bit, so there the screen just stays as it was); no byte of
    the screen memory changes, no file is written."""
    with Run(args, name, {"ABCD.LST": whole(1)}) as run:
        run.install("a", 9998)
        run.capture_over_scene()
        run.command("SHOW9")
        box = run.box
        screen = args.scene
        box.wait_until(lambda: box.frame() == screen, 15, "the scene before the hot key", 0.05)
        box.hotkey()
        check_sign(args, name, *watch_sign(box, screen, 2.5), problems)   # the beep: 8 + 7 ticks at most
        box.key("Return")
        run.wait_prompt()
        check_folder(run, {"ABCD.LST": whole(1) + whole(9998), "ABCD9998.GRA": args.whole}, problems)


def failed_case(args, name, problems):
    """A capture that cannot be saved (its folder has gone, so the list
    cannot be made again): the two low beeps, and the screen blanked while
    they sound, as for a refused hot key; nothing written, the folder not
    made."""
    with Run(args, name, {}) as run:
        run.install()
        run.command("del clips\\abcd.lst")
        run.command("rd clips")
        run.wait_prompt()
        box = run.box
        run.command("SHOW9")
        screen = args.scene
        box.wait_until(lambda: box.frame() == screen, 15, "the scene before the hot key", 0.05)
        box.hotkey()
        box.wait_until(lambda: box.frame() != screen, 10, "the cross-hair", 0.05)
        box.key("d")
        check_sign(args, name, *watch_sign(box, screen, 2.0, crosshair_first=True), problems)   # 800 ms of sound
        box.key("Return")
        run.wait_prompt()
        # asked of DOS: the host copy of DOSBox-X's drive keeps folders it removed
        run.command("dir /b /ad > DIRS.TXT")
        run.command("echo done > DONE.TXT")
        box.wait_file("DONE.TXT")
        with open(box.find("DIRS.TXT"), "rb") as f:
            folders = f.read().split()
        if b"CLIPS" in folders:
            problems.append("%s: the failed capture made C:\\CLIPS (folders %s)" % (name, folders))


def truename_case(args, name, problems):
    """DOS's own name for each spelling of the name table (int 21h AH=60h,
    after the list's directory as the programs put it) is the one the
    programs' rule gives (common/dosname, tested against the same table on
    the host). DOS keeps a final dot in that name but opens the file
    without it (copy ABCD. finds ABCD), so a final dot is not counted."""
    table = spellings()
    folder = "C:\\CLIPS\\"
    with Run(args, name, {"NAMES.TXT": b"".join((folder + t).encode() + CRLF for t, _ in table)}) as run:
        run.command("PIXPROBE TRUENAME CLIPS\\TRUE.TXT CLIPS\\NAMES.TXT")
        run.box.line("echo done > CLIPS\\DONE.TXT")
        run.box.wait_file("CLIPS/DONE.TXT")
        got = (run.read("TRUE.TXT") or b"").decode("cp437").split("\r\n")
        for i, (text, dos) in enumerate(table):
            answer = got[i] if i < len(got) else "(none)"
            if dos and answer.endswith("."):
                answer = answer[:-1]
            if dos and answer != folder + dos or not dos and not answer.startswith("!"):
                problems.append("%s: DOS makes %r of %r, the rule %r" % (name, answer, folder + text, dos))


def self_case(args, name, problems):
    """An entry naming the list in another spelling DOS opens as the list:
    Erase offers to drop the entry and erases nothing; the other lines stay
    byte for byte."""
    data = entry(1) + CRLF + entry(0, "ABCD.LSTX") + CRLF + entry(2) + CRLF
    files = {"ABCD.LST": data, "ABCD1.GRA": user_clip(1), "ABCD2.GRA": user_clip(2)}
    with Run(args, name, files) as run:
        run.ordex("ABCD1.GRA")
        run.box.key("Down")
        run.wait_screen(lambda rows: rows[8].startswith("ABCD.LSTX"), "entry 2 highlighted")
        run.box.key("e")
        run.wait_text("Erase this file?")
        run.box.key("y")
        run.wait_text("File not found -- delete this entry?")
        run.box.key("y")
        run.wait_screen(lambda rows: rows[8].startswith("ABCD2.GRA"), "entry 2 gone")
        run.quit()
        files["ABCD.LST"] = entry(1) + CRLF + entry(2) + CRLF
        check_folder(run, files, problems)


def clip_entry(name, pic, desc):
    """A list line (67 characters) that agrees with the clip PIC."""
    w, h = mode9.gra_header(pic)
    return listline(name, w - 1, h - 1, len(pic), desc)[:LINECHARS]


def clipkit_check(args, run, listname):
    """clipkit check LISTNAME on a copy of CLIPS: (exit code, output)."""
    folder = tempfile.mkdtemp(prefix="check-", dir=args.tmp)
    for n in run.box.listdir("CLIPS"):
        data = run.read(n)
        if data is not None and os.path.isfile(run.box.find("CLIPS/" + n)):
            with open(os.path.join(folder, n), "wb") as f:
                f.write(data)
    done = subprocess.run([args.clipkit, "check", os.path.join(folder, listname)], capture_output=True, text=True)
    return done.returncode, (done.stdout + done.stderr).strip()


def other_list_case(args, name, problems):
    """BEST.LST names ABCD1.GRA: Erase of it from ABCD.LST drops the entry,
    keeps the file and says which list names it; clipkit check BEST.LST is
    clean afterwards."""
    pic1, pic2 = user_clip(1), user_clip(2)
    best = clip_entry("ABCD1.GRA", pic1, "the best one") + CRLF
    files = {"ABCD.LST": clip_entry("ABCD1.GRA", pic1, "one") + CRLF + clip_entry("ABCD2.GRA", pic2, "two") + CRLF,
             "BEST.LST": best, "ABCD1.GRA": pic1, "ABCD2.GRA": pic2}
    with Run(args, name, files) as run:
        run.ordex("ABCD1.GRA")
        run.box.key("e")
        run.wait_text("Erase this file?")
        run.box.key("y")
        run.wait_text("BEST.LST names this file too: it stays, the entry goes.")
        run.box.key("space")
        run.wait_screen(lambda rows: rows[7].startswith("ABCD2.GRA"), "entry 1 gone")
        run.quit()
        files["ABCD.LST"] = clip_entry("ABCD2.GRA", pic2, "two") + CRLF
        check_folder(run, files, problems)
        code, out = clipkit_check(args, run, "BEST.LST")
        if code != 0:
            problems.append("%s: clipkit check BEST.LST: exit %d: %s" % (name, code, out))


def made_dirs(run):
    """The directories in CLIPS, as DOS lists them."""
    run.command("dir /b /ad clips > DIRS.TXT")
    run.command("echo done > DONE.TXT")
    run.box.wait_file("DONE.TXT")
    with open(run.box.find("DIRS.TXT"), "rb") as f:
        data = f.read()
    run.box.remove("DONE.TXT")
    return sorted(d.decode("cp437") for d in data.split() if d not in (b".", b".."))


def probe_case(args, name, problems):
    """Directories made by DOS with the spare names (ABCD.$$0 ...): with
    some of them there PIXOR installs and ORDEX saves; with all ten both
    say that the names are taken, and nothing is written."""
    taken = 10 if name == "probe-all" else 3
    data = joined([1, 2], lambda k: CRLF)
    dirs = ["ABCD.$$%d" % i for i in range(taken)]
    # made by a batch file: the DOSBox-X keyboard table has no '$'
    mkdirs = b"".join(b"md c:\\clips\\" + d.encode() + CRLF for d in dirs)
    with Run(args, name, {"ABCD.LST": data, "MKDIRS.BAT": mkdirs}) as run:
        run.command("clips\\mkdirs")
        run.wait_prompt()
        if made_dirs(run) != dirs:
            raise Problem("md made %s, want %s" % (made_dirs(run), dirs))
        if taken < 10:
            run.install("a", 3)
        else:
            run.command("PIXOR /T")
            run.wait_text("Four letter name for the clip files?")
            run.box.line("abcd")
            run.wait_text("Full pathname for .GRA and ABCD.LST?")
            run.box.line("c:\\clips")
            run.wait_text("C:\\CLIPS\\ABCD.LST already exists.", "ppend to it?")
            run.box.key("a")
            run.wait_text("What is the first Clip Number to use?")
            run.box.line("3")
            run.wait_text("C:\\CLIPS\\ABCD.$$0 to .$$9 are all taken: PIXOR needs one of these names free.")
            run.box.key("Escape")
            run.wait_prompt()
        run.ordex(entry(1)[:9].decode())
        run.describe("hello")
        run.box.key("q")
        if taken < 10:
            run.wait_prompt()
            want = ordex_saved(data, {1: b"hello"})
        else:
            run.wait_text("ABCD.LST could not be written: ABCD.$$0 to .$$9 are all taken.",
                          "Leave ORDEX without saving them?")
            run.box.key("y")
            run.wait_prompt()
            want = data
        bad = differs(run.read("ABCD.LST"), want)
        if bad:
            problems.append("%s: ABCD.LST: %s" % (name, bad))
        if made_dirs(run) != dirs:
            problems.append("%s: the directories are now %s" % (name, made_dirs(run)))


CASES = dict([(n, capture_case) for n in CAPTURE_CASES] + [("refused-sign", refused_case), ("failed-sign", failed_case)]
             + [(n, list_case) for n in LIST_CASES]
             + [("together", together_case), ("truename", truename_case), ("self-spelling", self_case)]
             + [("other-list", other_list_case), ("probe-some", probe_case), ("probe-all", probe_case)])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--dos", required=True, help="folder with PIXOR.COM, ORDEX.COM, SHOW9.COM")
    ap.add_argument("--fbtool", required=True)
    ap.add_argument("--clipkit", required=True)
    ap.add_argument("--emulator", default="dosbox", help="dosbox (default) or dosbox-x")
    ap.add_argument("--only", help="cases, comma-separated: " + ",".join(CASES))
    ap.add_argument("--artifacts", default=None)
    ap.add_argument("--keep", action="store_true")
    args = ap.parse_args()
    names = args.only.split(",") if args.only else list(CASES)
    unknown = [n for n in names if n not in CASES]
    if unknown:
        ap.error("no case %s" % ", ".join(unknown))
    args.dos, args.fbtool, args.clipkit = (os.path.abspath(p) for p in (args.dos, args.fbtool, args.clipkit))
    args.tmp = tempfile.mkdtemp(prefix="test_lists-")
    args.artifacts = os.path.abspath(args.artifacts or os.path.join(args.tmp, "artifacts"))
    fb, cut = os.path.join(args.tmp, "scene.fb"), os.path.join(args.tmp, "whole.gra")
    subprocess.run([args.fbtool, "scene", fb], check=True)
    subprocess.run([args.fbtool, "gra", fb, "0", "0", "319", "199", cut], check=True)
    with open(cut, "rb") as f:
        args.whole = f.read()
    args.scene = picture_frame(args.whole)
    print("emulator: %s, LISTSIZE %d" % (args.emulator, LISTSIZE))
    problems = []
    for name in names:
        started = time.monotonic()
        for attempt in range(3):            # a case again when the emulator itself crashed
            got = []
            crashed = crashes()
            try:
                CASES[name](args, name, got)
            except (Problem, DOSBoxError) as e:
                got.append("%s: %s" % (name, e))
            if not got or crashes() == crashed:
                break
            print("%s: the emulator crashed (%s); the case again" % (name, got[0]), flush=True)
        problems += got
        print("%s: %s (%.1f s)" % (name, "FAILED" if got else "passed", time.monotonic() - started), flush=True)
    return report("test_lists", args.tmp, args.keep, problems)


if __name__ == "__main__":
    sys.exit(main())
