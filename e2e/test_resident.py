#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""PIXOR's resident kit where DOS is busy, its removal under a foreign hook,
and the keys at the edges of its life, with the real PIXOR.COM.

BUSYDOS.COM (e2e/tools) draws SHOW9's scene and makes DOS busy on purpose
at the hot-key stroke; its record of every clock tick (did its loop run,
does the cross-hair show, which busy state was held, the speaker's tone)
tells when a pop-up came and what the kit played.

  busy     the hot key while DOS is busy: InDOS held past 8 ticks (dropped
           with the falling error beep, the keys after it reach the program),
           InDOS held for fewer (one pop-up once DOS is free), InDOS held
           with int 28h called (the pop-up from int 28h, its clip right), the
           critical-error flag (as InDOS, and int 28h does not pop up), a
           BIOS disk call in progress (no pop-up until it returns)
  removal  R at a second start while a foreign program has hooked int 08h,
           09h or 2Fh after PIXOR: PIXOR stays, memory unchanged, hot key off;
           once the hook goes, PIXOR leaves and free memory is exact again
  keys     Ctrl-Break in the dialog and at the second start's key (exit
           code 0, nothing removed), the hot key during the dialog and at the
           second start's key (swallowed, refused), and, where key events are
           exact (DOSBox-X), the hot key with Ctrl, Alt or one Shift only:
           refused, the stroke reaches the program

usage: test_resident.py --dos BUILD/dos --fbtool BUILD/host/fbtool
                        [--emulator dosbox|dosbox-x] [--run busy|removal|keys]
                        [--without-condition] [--case NAME] [--keep]
  --without-condition  the busy runs with BUSYDOS leaving DOS free (InDOS,
                       the flag, the disk wait, int 28h left out): every busy
                       case must then fail (one at a time with --case: a failed
                       case can leave the next one a pop-up still up)
"""
import argparse
import os
import re
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from dosbox import DOSBoxError, make_drive, report  # noqa: E402
from emulators import emulator  # noqa: E402
from textscreen import font_commands, screen_rows, started, wait_rows  # noqa: E402
import cheader  # noqa: E402
from scene import Scene  # noqa: E402

BOXV = "\xb3"                   # the box's side as PIXPROBE SCREEN gives it
BOXL = "\u2502"                 # as the frame shows it
_FIRST, _STEP, _TONES, _TONETICKS, BEEPTICKS = cheader.values(
    "platform/tsr_abi.h", "TSR_BEEP_FIRST_HZ", "TSR_BEEP_STEP_HZ", "TSR_BEEP_TONES", "TSR_BEEP_TONE_TICKS",
    "TSR_RETRY_TICKS")               # BEEPTICKS: the hot key waits this long for DOS, then beeps
ERRORBEEP = [_FIRST - i * _STEP for i in range(_TONES)]
BEEPLEN = _TONES * _TONETICKS        # ticks of tone
HOTSCAN = cheader.values("pixor/pixor.h", "HOTSCAN")     # the T of the hot key
HELD = 24            # H: BUSYDOS reads keys from this many ticks after the hot key


class Problem(Exception):
    pass


def check(cond, what):
    if not cond:
        raise Problem(what)


class Record:
    """What BUSYDOS wrote: the hot key's tick, the disk wait, the keys, and
    per tick its flags (L I C D Q X S R) and tone."""

    def __init__(self, text):
        self.text = text
        self.hot, self.strokes, self.disk, self.keys, self.ticks = -1, 0, None, [], []
        for line in text.splitlines():
            w = line.split()
            if not w:
                continue
            if w[0] == "HOT":
                self.hot, self.strokes = int(w[1]), int(w[2])
            elif w[0] == "DISK":
                self.disk = (int(w[1]), int(w[2]))
            elif w[0] == "KEY":
                self.keys.append((int(w[1]), int(w[2], 16)))
            elif w[0] == "T":
                self.ticks.append((w[2], int(w[3])))
        check(self.ticks and text.rstrip().endswith("END %d" % len(self.ticks)), "BUSYDOS's record is cut")

    def has(self, t, flag):
        return 0 <= t < len(self.ticks) and flag in self.ticks[t][0]

    def where(self, flag):
        return [t for t in range(len(self.ticks)) if self.has(t, flag)]

    def popped(self, t):
        """The pop-up had the machine at tick t: the cross-hair showed, or the
        loop did not run while the program was not in its own disk wait or
        its console read."""
        return self.has(t, "X") or not (self.has(t, "L") or self.has(t, "D") or self.has(t, "R"))

    def stretches(self, flag):
        """[first, last] of each run of ticks with the flag ("P": popped)."""
        out = []
        ticks = [t for t in range(len(self.ticks)) if self.popped(t)] if flag == "P" else self.where(flag)
        for t in ticks:
            if out and out[-1][1] == t - 1:
                out[-1][1] = t
            else:
                out.append([t, t])
        return out

    def show(self, a, b):
        return " ".join("%d:%s%s" % (t, self.ticks[t][0], "/%d" % self.ticks[t][1] if self.ticks[t][1] else "")
                        for t in range(max(a, 0), min(b, len(self.ticks))))


def tone_is(hz, want):
    return abs(hz - want) <= want * 0.015


class Run:
    """One emulator run at the DOS prompt, with the programs on C:."""

    def __init__(self, args, tmp, name, serve=False):
        self.args, self.tmp = args, tmp
        self.drive = make_drive([os.path.join(args.dos, n) for n in ("PIXOR.COM", "BUSYDOS.COM", "PIXPROBE.COM")],
                                os.path.join(tmp, name))
        os.makedirs(os.path.join(self.drive, "CLIPS"))
        commands = font_commands(self.drive, on_drive=True) + (["BUSYDOS SERVE"] if serve else [])
        self.box = emulator(args.emulator)(self.drive, commands,
                                           artifacts=os.path.join(args.artifacts, name), keep=args.keep)
        self.n = 0

    def __enter__(self):
        self.font = started(self.box)
        self.box.line("cls")
        return self

    def rows(self):
        """The text screen's rows as the frame shows them (code page 437)."""
        return screen_rows(self.box, self.font)

    def wait_rows(self, *texts, timeout=20):
        wait_rows(self.box, self.font, *texts, timeout=timeout)

    def __exit__(self, *exc):
        return self.box.__exit__(*exc)

    def out(self, prefix):
        self.n += 1
        return "%s%03d.TXT" % (prefix, self.n)

    def probe(self, *args):
        out = self.out("P")
        self.box.line("PIXPROBE %s %s %s" % (args[0], out, " ".join(str(a) for a in args[1:])))
        with open(self.box.wait_file(out), "rb") as f:
            data = f.read()
        self.box.remove(out)
        return data

    def free(self):
        return int(self.probe("FREE"))

    def segment(self):
        return int(self.probe("SEG"))

    def screen(self):
        return self.probe("SCREEN").decode("latin-1").split("\r\n")[:25]

    def errorlevel(self):
        """The exit code of the program just ended (0, 1 or 255; None otherwise)."""
        out = self.out("E")
        for line in ("if not errorlevel 1 echo 0 >> %s" % out, "if errorlevel 1 if not errorlevel 2 echo 1 >> %s" % out,
                     "if errorlevel 255 echo 255 >> %s" % out, "echo end >> %s" % out):
            self.box.line(line)
        self.box.wait_until(lambda: "end" in (self.box.read_text(out) or ""), 20, "the exit code in %s" % out)
        words = (self.box.read_text(out) or "").split()
        self.box.remove(out)
        return int(words[0]) if words and words[0].isdigit() else None

    def install(self, name="abcd"):
        """PIXOR /T with the dialog answered (D when the list exists), up to
        the installed report."""
        lst = "CLIPS/%s.LST" % name.upper()
        existed = self.box.find(lst) is not None
        self.box.line("cls")
        self.box.line("PIXOR /T")
        self.box.line(name)
        self.box.line("c:\\clips")
        if existed:
            self.box.key("d")
        self.wait_rows(BOXL + " PIXOR installed for C:\\CLIPS\\%s. " % name.upper() + BOXL,
                       "  [LeftShift] + [RightShift] + T")
        self.box.wait_until(lambda: self.box.find(lst), 20, lst)

    def second_start(self):
        """PIXOR /T with a copy resident, up to its question."""
        self.box.line("cls")
        self.box.line("PIXOR /T")
        self.wait_rows("You may press R now to remove it; any other key keeps it resident.")

    def answer_r(self):
        """R at the second start's question, and the prompt after it (the
        start waits up to a second for the copy to go: keys typed meanwhile
        would fill the BIOS buffer)."""
        self.box.key("r")
        self.wait_rows("C:\\>")

    def busydos(self, options, during, scene_png, escape=True):
        """BUSYDOS RUN with options; during(box) acts once its scene is up;
        Esc ends it (without escape, BUSYDOS ends by itself). Returns its
        record."""
        out = self.out("B")
        self.box.line("BUSYDOS RUN %s %s" % (out, options))
        self.box.wait_frame_matches(scene_png, timeout=20, name="%s-scene.png" % out[:-4])
        during(self.box)
        if escape:
            self.box.key("Escape")
        # the file is made at the start and written at the end
        self.box.wait_until(lambda: "\nEND " in (self.box.read_text(out) or ""), 30, "BUSYDOS's record in " + out)
        with open(self.box.find(out), "rb") as f:
            rec = Record(f.read().decode("latin-1"))
        self.box.remove(out)
        return rec


# ---- the busy paths ---------------------------------------------------------------

def case_dropped(run, rec_of, scene_png, clips_before):
    """DOS stays busy past 8 ticks: no pop-up, the falling beep at the 8th busy
    tick, the stroke dropped for good, the next key reaches the program (the
    options hold the keys in the BIOS buffer until after the beep: H)."""
    def during(box):
        box.hotkey()
        box.key("Return")
    rec = rec_of(during)
    h = rec.hot
    check(h >= 0 and rec.strokes == 1, "BUSYDOS saw no hot-key stroke")
    check(rec.keys and rec.keys[0][0] >= h + HELD, "Enter read at tick %s, before the hold's end"
          % (rec.keys[0][0] if rec.keys else None))
    check(not rec.stretches("P"), "a pop-up showed: %s" % rec.show(h, h + 30))
    check(all(rec.has(t, "L") for t in range(h, len(rec.ticks))), "the program lost the processor: %s"
          % rec.show(h, h + 30))
    beep = rec.where("S")
    check(len(beep) == BEEPLEN and beep == list(range(beep[0], beep[0] + BEEPLEN)),
          "not %d ticks of tone in a row: %s" % (BEEPLEN, rec.show(h, h + 30)))
    check(beep[0] in (h + BEEPTICKS, h + BEEPTICKS + 1), "the beep starts at tick %d, the hot key was at %d"
          % (beep[0], h))
    tones = [rec.ticks[t][1] for t in beep]
    check(all(tone_is(a, b) for a, b in zip(tones, ERRORBEEP)), "tones %s, not %s" % (tones, ERRORBEEP))
    keys = [ax for t, ax in rec.keys]
    check(keys[:1] == [0x1C0D] and not [k for k in keys if k >> 8 == HOTSCAN],
          "keys that reached the program: %s (Enter first, no T)" % ["%04X" % k for k in keys])
    check(run.box.listdir("CLIPS") == clips_before, "files in CLIPS: %s" % run.box.listdir("CLIPS"))
    return "beep at tick hot+%d, tones %s" % (beep[0] - h, tones)


def popup_case(run, rec_of, scene, keys, clipname, want_clip, strokes=1):
    """The hot key over the scene (a scene.Scene), the pop-up's keys once the
    cross-hair shows (strokes=2: the hot key once more first), the screen
    back, the list line written; the record and the clip's bytes."""

    def listed():
        return clipname.encode() in (run.box.read_text("CLIPS/ABCD.LST") or "").encode()

    def during(box):
        box.hotkey()
        box.wait_until(lambda: box.frame() != scene.rgb, 10, "the cross-hair")
        for _ in range(strokes - 1):
            box.hotkey()
        box.key(*keys, delay=60)
        box.wait_frame_matches(scene.png, timeout=10, name="back-%s.png" % clipname)
        box.wait_until(listed, 10, "%s in CLIPS\\ABCD.LST" % clipname)
    rec = rec_of(during)
    with open(run.box.wait_file("CLIPS/" + clipname), "rb") as f:
        check(f.read() == want_clip, "%s is not the clip it should be" % clipname)
    # the keyboard belongs to the pop-up while it is up: the program's
    # handler sees the first stroke only
    check(rec.hot >= 0 and rec.strokes == 1, "BUSYDOS saw %d hot-key strokes" % rec.strokes)
    xs = rec.stretches("P")
    check(len(xs) == 1, "%d pop-ups: %s" % (len(xs), rec.show(rec.hot, rec.hot + 40)))
    check(not [t for t in rec.where("S") if any(tone_is(rec.ticks[t][1], b) for b in ERRORBEEP)],
          "the error beep sounded")
    return rec, xs[0][0]


def busy_table():
    """The busy states of tests/busy_states.txt: (name, state, ticks, int28, outcome)."""
    rows = []
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "busy_states.txt")) as f:
        for line in f:
            if line.strip() and not line.startswith("#"):
                name, state, ticks, int28, outcome = line.split()
                rows.append((name, state, int(ticks), int28, outcome))
    return rows


def busy_cases(args, tmp, figures, without):
    scene = Scene(args.fbtool, tmp)
    scene_png = scene.png

    def opts(o):
        # without the condition: the holds and the disk wait of 0 ticks, no int 28h
        return re.sub(r"\b([ICD])\d+", r"\g<1>0", o).replace("Q", "") if without else o

    problems = []
    with Run(args, tmp, "busy", serve=True) as run:
        run.install()
        last = [scene.whole()]      # what D clips: the last rectangle

        def rec_of(o):
            return lambda during: run.busydos(opts(o), during, scene_png)

        def clip():
            return "ABCD%d.GRA" % (1 + len([f for f in run.box.listdir("CLIPS") if f.upper().endswith(".GRA")]))

        def attempt(name, fn):
            if args.case and name not in args.case:
                return
            try:
                figures[name] = fn()
            except (Problem, DOSBoxError) as e:
                problems.append("%s: %s" % (name, e))
                # a pop-up still up takes D (the last rectangle again); then BUSYDOS ends
                run.box.key("d")
                time.sleep(2)          # after a failure the state is not known: nothing to wait on
                run.box.key("Escape")
                time.sleep(2)          # nor after the Esc that ends BUSYDOS, if it runs

        def after_free(o, held, flag):
            def go():
                name = clip()
                rec, x0 = popup_case(run, rec_of(o), scene, ["d"], name, last[0])
                h = rec.hot
                check(not [t for t in range(len(rec.ticks)) if rec.popped(t) and rec.has(t, flag)],
                      "the pop-up showed while DOS was busy: %s" % rec.show(h, h + 12))
                check(h + held <= x0 <= h + BEEPTICKS, "pop-up at tick %d, hot key at %d, busy %d ticks: %s"
                      % (x0, h, held, rec.show(h, h + 12)))
                return "pop-up at tick hot+%d" % (x0 - h)
            return go

        # InDOS held with int 28h called: the pop-up from int 28h, while InDOS is 1
        def idle(ticks):
            name = clip()
            keys = ["Left", "Left", "Up", "Return", "Right", "Right", "Right", "Right",
                    "Down", "Down", "Down", "Return"]
            last[0] = scene.cut(158, 99, 162, 102)
            rec, x0 = popup_case(run, rec_of("I%d Q" % ticks), scene, keys, name, last[0])
            h = rec.hot
            check(rec.has(x0, "I") and x0 <= h + 2, "the pop-up came at tick %d (hot key %d) and not while "
                  "InDOS was held: %s" % (x0, h, rec.show(h, h + 12)))
            check(rec.where("Q"), "no int 28h call recorded")
            return "pop-up at tick hot+%d, InDOS still 1" % (x0 - h)

        # InDOS held while the program waits in a DOS console read (int 21h
        # fn 08h, ended by BUSYDOS after 90 ticks): DOSBox-X calls int 28h
        # there, so the pop-up comes from it; DOSBox never calls int 28h, so
        # the hot key is dropped as with nothing calling it
        def console_read():
            h_end = 90
            if args.emulator == "dosbox":
                def during(box):
                    box.hotkey()
                rec = run.busydos(opts("I100 W%d" % h_end), during, scene_png, escape=False)
                h = rec.hot
                check(h >= 0, "BUSYDOS saw no hot-key stroke")
                check(not rec.where("Q"), "int 28h was called in DOSBox: %s" % rec.show(h, h + 20))
                check(not rec.stretches("P"), "a pop-up showed: %s" % rec.show(h, h + 30))
                beep = rec.where("S")
                check(beep[:1] in ([h + BEEPTICKS], [h + BEEPTICKS + 1]) and len(beep) == BEEPLEN,
                      "no error beep at hot+%d: %s" % (BEEPTICKS, rec.show(h, h + 20)))
                check([ax for t, ax in rec.keys] == [0x081B] and rec.keys[0][0] >= h + h_end,
                      "the console read gave %s" % rec.keys)
                return "no int 28h in the console read: dropped, beep at hot+%d" % (beep[0] - h)
            name = clip()
            rec, x0 = popup_case(run, lambda d: run.busydos(opts("I100 W%d" % h_end), d, scene_png, escape=False),
                                 scene, ["d"], name, last[0])
            h = rec.hot
            q = [t for t in rec.where("Q") if t >= h]
            check(q, "no int 28h call during the console read")
            check(rec.has(x0, "I") and x0 <= h + 2, "the pop-up came at tick %d (hot key %d), not from int 28h "
                  "while InDOS was held: %s" % (x0, h, rec.show(h, h + 12)))
            check([ax for t, ax in rec.keys] == [0x081B], "the console read gave %s" % rec.keys)
            return "int 28h at %d of %d ticks of the console read; pop-up at tick hot+%d" % (
                len(q), h_end, x0 - h)
        attempt("console_read_%s" % args.emulator.replace("-", ""), console_read)

        # a BIOS disk call in progress: the wait returns TICKS ticks after the hot key
        def disk(ticks):
            name = clip()
            rec, x0 = popup_case(run, rec_of("D%d" % ticks), scene, ["d"], name, last[0])
            h = rec.hot
            check(rec.disk is not None and rec.disk[0] <= h, "the disk call did not start before the hot key")
            check(not [t for t in rec.where("X") if rec.has(t, "D")], "the pop-up showed during the disk call: %s"
                  % rec.show(h, h + 12))
            check(h + ticks <= x0 <= h + BEEPTICKS and x0 >= rec.disk[1],
                  "pop-up at tick %d, hot key at %d, the call returned at %d: %s"
                  % (x0, h, rec.disk[1], rec.show(h, h + 12)))
            return "call returned at hot+%d, pop-up at hot+%d" % (rec.disk[1] - h, x0 - h)
        # the table of busy states the model's test runs too (tests/busy_states.txt)
        for name, state, ticks, int28, outcome in busy_table():
            q = " Q" if int28 == "idle" else ""
            if outcome == "dropped":
                attempt(name, lambda o="%s%d%s H%d" % (state, ticks, q, HELD):
                        case_dropped(run, rec_of(o), scene_png, run.box.listdir("CLIPS")))
            elif outcome == "idle":
                attempt(name, lambda t=ticks: idle(t))
            elif state == "D":
                attempt(name, lambda t=ticks: disk(t))
            else:
                attempt(name, after_free("%s%d%s" % (state, ticks, q), ticks, state))
    return problems


# ---- removal under a foreign hook ------------------------------------------------------

def removal(args, tmp, figures):
    problems = []
    removed = BOXV + " PIXOR has been removed from memory. " + BOXV
    with Run(args, tmp, "removal") as run:
        free0 = run.free()
        figures["free_paragraphs_at_start"] = free0
        for vec in ("08", "09", "2F"):
            try:
                run.install()
                seg = run.segment()
                check(seg != 0, "no copy answers after the installation")
                run.box.line("BUSYDOS HOOK %s" % vec)
                freeh = run.free()
                run.second_start()
                run.answer_r()
                check(run.segment() == seg, "int %sh hooked: the copy went" % vec)
                check(run.free() == freeh, "int %sh hooked: free memory changed" % vec)
                # the hot key is off: the T reaches the prompt, as a command
                run.box.line("cls")
                run.box.hotkey()
                run.box.key("Return")
                rows = [r.rstrip() for r in run.screen()]
                check("C:\\>T" in rows, "int %sh hooked: the hot key's T did not reach the prompt" % vec)
                check(removed not in rows, "removal box shown while hooked")
                out = run.out("U")
                run.box.line("BUSYDOS UNHOOK %s %s" % (vec, out))
                text = (run.box.read_text(os.path.basename(run.box.wait_file(out))) or "").split()
                check(text[:2] == ["UNHOOKED", vec] and int(text[2]) > 0,
                      "int %sh: the foreign hook %s" % (vec, " ".join(text)))
                run.box.wait_until(lambda: run.segment() == 0, 30, "the copy gone after the hook went")
                free2 = run.free()
                check(free2 == free0, "int %sh: free memory %d after the removal, %d before the installation"
                      % (vec, free2, free0))
                figures["removal_held_by_int_%sh" % vec] = "held, then exact (%s calls went through the hook)" % text[2]
            except (Problem, DOSBoxError) as e:
                problems.append("removal, int %sh: %s" % (vec, e))
                break
    return problems


# ---- keys at the edges ---------------------------------------------------------------------

def keys(args, tmp, figures):
    problems = []
    exact = args.emulator != "dosbox"
    with Run(args, tmp, "keys") as run:
        box = run.box
        free0 = run.free()

        def step(name, fn):
            try:
                figures[name] = fn()
            except (Problem, DOSBoxError) as e:
                problems.append("%s: %s" % (name, e))

        # DOSBox-X reports exit code 0 for any program that ends after a
        # Ctrl-Break (PLATTEST BRK ends with 255 there too): the exit code
        # holds on DOSBox, the rest on both
        def exit_code_zero(code, what):
            check(code == 0, "exit code %s after Ctrl-Break %s" % (code, what))

        def break_in_dialog():
            seen = []
            for typed, row in (("ab", "Four letter name for the clip files? ab..."),
                               ("abcd\rc:\\cl", "Full pathname for .GRA and ABCD.LST? c:\\cl...")):
                box.line("cls")
                box.line("PIXOR /T")
                for part in typed.split("\r")[:-1]:
                    box.line(part)
                box.type(typed.split("\r")[-1])
                run.wait_rows(row)
                box.key("ctrl+Pause")
                code = run.errorlevel()
                exit_code_zero(code, "in the dialog")
                mode, start, end = [int(x) for x in run.probe("CURSOR").split()]
                check(mode == 3 and not start & 0x20, "video mode %d, cursor start line %02Xh" % (mode, start))
                check(run.segment() == 0, "a copy answers after Ctrl-Break in the dialog")
                check(run.free() == free0, "free memory changed after Ctrl-Break in the dialog")
                seen.append(code)
            return "exit codes %s, text mode, cursor on, nothing resident" % seen
        step("ctrl_break_in_dialog", break_in_dialog)

        def hotkey_in_dialog():
            box.line("cls")
            box.line("PIXOR /T")
            run.wait_rows("Four letter name for the clip files? ....")
            box.hotkey()
            box.line("abcd")
            run.wait_rows("Full pathname for .GRA and ABCD.LST? ...")
            box.hotkey()
            box.line("c:\\clips")
            run.wait_rows(BOXL + " PIXOR installed for C:\\CLIPS\\ABCD. " + BOXL)
            box.wait_until(lambda: box.find("CLIPS/ABCD.LST"), 20, "ABCD.LST")
            check(run.segment() != 0, "no copy after the dialog")
            return "swallowed, installed as typed"
        step("hotkey_in_dialog", hotkey_in_dialog)

        def at_second_start():
            seg = run.segment()
            run.second_start()
            box.key("ctrl+Pause")
            code = run.errorlevel()
            exit_code_zero(code, "at the second start")
            check(run.segment() == seg, "the copy went after Ctrl-Break at the second start")
            # the hot key at the question is swallowed: the R after it still
            # removes the copy (a T read as the answer would end the start)
            run.second_start()
            box.hotkey()
            run.answer_r()
            run.wait_rows(BOXL + " PIXOR has been removed from memory. " + BOXL)
            check(run.segment() == 0, "the copy not removed by the R after the hot key")
            check(run.free() == free0, "free memory after the removal")
            return "Ctrl-Break: exit code %s, copy kept; hot key swallowed, R removes it" % code
        step("second_start_keys", at_second_start)

        scene = Scene(args.fbtool, tmp)
        scene_png = scene.png
        whole = scene.whole()

        def during_popup():
            # the hot key again while the pop-up is up: ignored and swallowed
            run.install()
            rec, x0 = popup_case(run, lambda d: run.busydos("", d, scene_png), scene, ["d"], "ABCD1.GRA",
                                 whole, strokes=2)
            check(not [k for t, k in rec.keys if k >> 8 == HOTSCAN], "a T reached the program: %s" % rec.keys)
            check(run.box.listdir("CLIPS") == ["ABCD.LST", "ABCD1.GRA"], "files: %s" % run.box.listdir("CLIPS"))
            return "one pop-up, one clip, the second stroke swallowed"
        step("hotkey_during_popup", during_popup)

        def old_keyboard():
            # the BIOS without the enhanced keyboard (0040:0096 bit 4 off, K):
            # the pop-up reads with int 16h fn 00h, which drops F12 (down by
            # five); the arrows and Enter work
            want = scene.cut(160, 100, 162, 101)
            popup_case(run, lambda d: run.busydos("K", d, scene_png), scene,
                       ["F12", "Return", "Right", "Right", "Down", "Return"], "ABCD2.GRA", want)
            return "F12 dropped, arrows and Enter read: the clip (160,100)-(162,101)"
        step("popup_without_enhanced_keyboard", old_keyboard)

        if exact:
            def refused():
                combos = [("Shift_L", "Shift_R", "Control_L"), ("Shift_L", "Shift_R", "Alt_L"),
                          ("Shift_L",), ("Shift_R",)]

                def during(b):
                    for c in combos:
                        b.hotkey("t", shifts=c)
                rec = run.busydos("", during, scene_png)
                got = [ax for t, ax in rec.keys if ax >> 8 == HOTSCAN]
                check(got == [0x1414, 0x1400, 0x1454, 0x1454],
                      "T strokes that reached the program: %s (Ctrl-T, Alt-T, T, T)" % ["%04X" % k for k in got])
                check(rec.strokes == 0 and not rec.stretches("P"), "a pop-up showed (%d strokes seen)" % rec.strokes)
                check(run.box.listdir("CLIPS") == ["ABCD.LST", "ABCD1.GRA", "ABCD2.GRA"],
                      "files: %s" % run.box.listdir("CLIPS"))
                return "refused: Ctrl, Alt, Left Shift alone, Right Shift alone"
            step("hotkey_refusals", refused)
        else:
            figures["hotkey_refusals"] = "on DOSBox-X only (xdotool's held keys are not exact)"
    return problems


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--dos", required=True)
    ap.add_argument("--fbtool", required=True)
    ap.add_argument("--emulator", default="dosbox")
    ap.add_argument("--run", choices=["busy", "removal", "keys"], action="append")
    ap.add_argument("--without-condition", action="store_true")
    ap.add_argument("--case", action="append", help="only this busy case (repeatable)")
    ap.add_argument("--artifacts", default=None)
    ap.add_argument("--keep", action="store_true")
    args = ap.parse_args()
    tmp = tempfile.mkdtemp(prefix="test_resident-")
    if args.artifacts is None:
        args.artifacts = os.path.join(tmp, "artifacts")
    figures, problems = {}, []
    for r in args.run or ["busy", "removal", "keys"]:
        try:
            if r == "busy":
                problems += busy_cases(args, tmp, figures, args.without_condition)
            elif r == "removal":
                problems += removal(args, tmp, figures)
            else:
                problems += keys(args, tmp, figures)
        except (Problem, DOSBoxError) as e:
            problems.append("%s: %s" % (r, e))
    print("emulator: %s" % args.emulator)
    for k, v in figures.items():
        print("%s: %s" % (k, v))
    return report("test_resident", tmp, args.keep, problems)


if __name__ == "__main__":
    sys.exit(main())
