#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""ORDEX in a real terminal (build/host/ordex-term, the terminal backend) under
tmux, on the scenario of the DOSBox test of ORDEX.COM and on a list of 12
clips cut by the project's own GETPIC (ordex_e2e_tool clips).

The same key steps also run on the virtual machine (ordex_e2e_tool expect),
which gives the screen ORDEX must show before each step. In the terminal
every one of the 80 x 25 cells must hold that character (code page 437 as
Unicode) in its text and background colour, and the cursor must be where
the screen has it; a Mode 9 screen must be the 24-bit half-block picture of
the clip (each half cell the mean colour of the 4 x 4 pixels it covers in an
80 x 25 terminal). Afterwards the .LST and the folder must hold exactly the
expected bytes and files, and the terminal must be as it was before
(settings, normal screen, cursor shown).

Run 1: page down and back, describe an entry, rename a clip file, erase one,
view two (one of them the whole screen), quit.
Run 2: describe an entry, Ctrl-C: the save prompt, Y writes the list and
ORDEX ends with exit code 255.
Runs 3 and 4: SIGTERM and SIGSEGV while ORDEX waits: the terminal is put
back and the list is untouched.

The steps of runs 1 and 2 and what they must leave are in
e2e/ordex_scenario.py, shared with the DOSBox test.

usage: test_term_ordex.py --ordex ordex --tool ordex_e2e_tool [--keep]
"""
import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "e2e"))
import ordex_scenario as scenario  # noqa: E402
from ordex_scenario import read  # noqa: E402

COLS, ROWS = 80, 25

# Code page 437 below 20h and at 7Fh: the symbols the screen shows there.
LOW437 = (" \u263a\u263b\u2665\u2666\u2663\u2660\u2022\u25d8\u25cb\u25d9\u2642\u2640\u266a\u266b\u263c"
          "\u25ba\u25c4\u2195\u203c\u00b6\u00a7\u25ac\u21a8\u2191\u2193\u2192\u2190\u221f\u2194\u25b2\u25bc")

# xdotool key names of the DOSBox test to tmux key names.
TMUX_KEYS = {"Return": "Enter", "Next": "NPage", "Prior": "PPage", "Down": "Down", "Up": "Up",
             "Escape": "Escape", "space": "Space", "BackSpace": "BSpace", "period": ".",
             "ctrl+Pause": "C-c"}

HALF = "\u2580"


def glyph(byte):
    if byte < 0x20:
        return LOW437[byte]
    if byte == 0x7F:
        return "\u2302"
    return bytes([byte]).decode("cp437")


# ---- tmux ------------------------------------------------------------------------------

class Tmux:
    """A private tmux server (its own socket) with one 80 x 25 pane."""

    def __init__(self, folder):
        self.sock = "ordex-term-%d-%d" % (os.getpid(), int(time.time() * 1000) % 100000)
        self.conf = os.path.join(folder, "tmux.conf")
        with open(self.conf, "w") as f:
            f.write("set -g status off\nset -g remain-on-exit on\nset -g escape-time 0\n"
                    "set -g default-size 80x25\nset -g history-limit 0\n")
        self.env = dict(os.environ, LC_ALL="C.UTF-8", TERM="xterm-256color")
        self.env.pop("TMUX", None)

    def run(self, *args, check=True):
        r = subprocess.run(["tmux", "-u", "-L", self.sock, "-f", self.conf] + list(args),
                           env=self.env, capture_output=True, timeout=20)
        if check and r.returncode != 0:
            raise RuntimeError("tmux %s: %s" % (" ".join(args), r.stderr.decode(errors="replace")))
        return r.stdout.decode("utf-8", errors="replace")

    def start(self, command):
        self.run("new-session", "-d", "-s", "t", "-x", str(COLS), "-y", str(ROWS), command)
        size = self.run("display", "-p", "-t", "t", "#{pane_width}x#{pane_height}").strip()
        if size != "%dx%d" % (COLS, ROWS):
            raise RuntimeError("pane is %s, not 80x25" % size)

    def send(self, names):
        self.run("send-keys", "-t", "t", *names)

    def info(self):
        f = "#{cursor_x} #{cursor_y} #{cursor_flag} #{alternate_on} #{pane_dead} #{pane_pid}"
        x, y, vis, alt, dead, pid = self.run("display", "-p", "-t", "t", f).split()
        return {"cursor": (int(x) + 1, int(y) + 1), "visible": vis == "1", "alternate": alt == "1",
                "dead": dead == "1", "pid": int(pid)}

    def screen(self):
        """25 rows of 80 cells (char, fg, bg); colours are text colour
        numbers, (r, g, b) for 24-bit colours, None for the default."""
        return parse_capture(self.run("capture-pane", "-p", "-e", "-N", "-t", "t"))

    def close(self):
        self.run("kill-server", check=False)


SGR = re.compile(r"\x1b\[([0-9;]*)m")
ANSI_TO_TEXT = [0, 4, 2, 6, 1, 5, 3, 7]     # the same swap both ways


def parse_capture(text):
    fg = bg = None
    rows = []
    for line in text.split("\n")[:ROWS]:
        cells = []
        i = 0
        while i < len(line):
            m = SGR.match(line, i)
            if m:
                n = [int(v) if v else 0 for v in m.group(1).split(";")] if m.group(1) else [0]
                k = 0
                while k < len(n):
                    v = n[k]
                    if v == 0:
                        fg = bg = None
                    elif 30 <= v <= 37:
                        fg = ANSI_TO_TEXT[v - 30]
                    elif 90 <= v <= 97:
                        fg = ANSI_TO_TEXT[v - 90] + 8
                    elif 40 <= v <= 47:
                        bg = ANSI_TO_TEXT[v - 40]
                    elif 100 <= v <= 107:
                        bg = ANSI_TO_TEXT[v - 100] + 8
                    elif v == 39:
                        fg = None
                    elif v == 49:
                        bg = None
                    elif v in (38, 48) and k + 4 < len(n) and n[k + 1] == 2:
                        c = (n[k + 2], n[k + 3], n[k + 4])
                        if v == 38:
                            fg = c
                        else:
                            bg = c
                        k += 4
                    k += 1
                i = m.end()
                continue
            if line[i] == "\x1b":           # other sequences: not cells
                i += 1
                continue
            cells.append((line[i], fg, bg))
            i += 1
        while len(cells) < COLS:
            cells.append((" ", fg, bg))
        rows.append(cells[:COLS])
    while len(rows) < ROWS:
        rows.append([(" ", None, None)] * COLS)
    return rows


# ---- what the screen must be ----------------------------------------------------------

def want_text(path):
    cursor, cells = scenario.read_cells(path)
    return [[(glyph(ch), fg, bg) for ch, fg, bg in row] for row in cells], cursor


def want_picture(path):
    """The half-block picture of a 640 x 400 rendering (each Mode 9 pixel 2 x 2)
    in 80 x 25 cells: each half cell the rounded mean of 4 x 4 pixels."""
    w, h, px = scenario.read_ppm(read(path))
    assert (w, h) == (640, 400)

    def mean(bx, by):                   # half-cell block: Mode 9 pixels 4bx.., 4by..
        s = [0, 0, 0]
        for y in range(4 * by, 4 * by + 4):
            for x in range(4 * bx, 4 * bx + 4):
                i = 3 * ((2 * y) * w + 2 * x)
                for k in range(3):
                    s[k] += px[i + k]
        return tuple((v + 8) // 16 for v in s)

    return [[(HALF, mean(c, 2 * r), mean(c, 2 * r + 1)) for c in range(COLS)] for r in range(ROWS)], None


def mismatches(got, info, want):
    cells, cursor = want
    bad = []
    for r in range(ROWS):
        for c in range(COLS):
            if got[r][c] != cells[r][c]:
                bad.append("col %d row %d: %r, want %r" % (c + 1, r + 1, got[r][c], cells[r][c]))
    if cursor is None and info["visible"]:
        bad.append("cursor shown at %s, want hidden" % (info["cursor"],))
    if cursor is not None and (not info["visible"] or info["cursor"] != cursor):
        bad.append("cursor %s %s, want shown at %s"
                   % ("shown at" if info["visible"] else "hidden", info["cursor"], cursor))
    return bad


# ---- one run --------------------------------------------------------------------------

def start_ordex(tmux, base, args, drive):
    script = os.path.join(base, "run.sh")
    with open(script, "w") as f:
        f.write("ulimit -c 0\nstty -g > '%s/stty.before'\n'%s' /T '%s'\necho $? > '%s/rc.txt'\n"
                # written whole before its name shows: wait_end reads it once it is there
                "stty -g > '%s/stty.part' && mv '%s/stty.part' '%s/stty.after'\nsleep 60\n"
                % (base, args.ordex, drive, base, base, base, base))
    tmux.start("sh '%s'" % script)


def wait_end(base, timeout=20):
    rc = os.path.join(base, "rc.txt")
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if os.path.exists(os.path.join(base, "stty.after")):
            return int(read(rc).strip())
        time.sleep(0.1)
    return None


def check_restored(name, tmux, base, problems):
    # the shell is still there (sleeping): a dead pane would hide its cursor
    info = tmux.info()
    if info["dead"]:
        problems.append("%s: the pane's shell has gone" % name)
    if info["alternate"]:
        problems.append("%s: the terminal is still on the alternate screen" % name)
    if not info["visible"]:
        problems.append("%s: the cursor is still hidden" % name)
    before, after = read(os.path.join(base, "stty.before")), read(os.path.join(base, "stty.after"))
    if before != after:
        problems.append("%s: terminal settings %r after, %r before" % (name, after, before))


def run_scenario(name, args, tmp, steps, problems):
    base = os.path.join(tmp, name)
    made, drive, expect, ok = scenario.prepare(args.tool, base, steps)
    if not ok:
        problems.append("%s: the run on the virtual machine failed" % name)
        return made, drive, expect, None
    tmux = Tmux(base)
    rc = None
    try:
        start_ordex(tmux, base, args, drive)
        for i, step, path, picture in scenario.expected_screens(expect, steps):
            want = want_picture(path) if picture else want_text(path)
            deadline = time.monotonic() + 15
            while True:
                bad = mismatches(tmux.screen(), tmux.info(), want)
                if not bad:
                    break
                if time.monotonic() > deadline:
                    problems.append("%s: screen before step %d (%s) is not as expected (%d cells): %s"
                                    % (name, i, step, len(bad), "; ".join(bad[:4])))
                    return made, drive, expect, None
                time.sleep(0.1)
            if step is not None:
                time.sleep(0.05)
                tmux.send([TMUX_KEYS.get(k, k) for k in step.split()])
        rc = wait_end(base)
        if rc is None:
            problems.append("%s: ORDEX did not end" % name)
        else:
            check_restored(name, tmux, base, problems)
    finally:
        tmux.close()
    return made, drive, expect, rc


def ordex_pid(shell_pid, ordex, timeout=10):
    """The shell's child that runs ORDEX (not the stty that comes first)."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            with open("/proc/%d/task/%d/children" % (shell_pid, shell_pid)) as f:
                kids = f.read().split()
            for kid in kids:
                try:
                    with open("/proc/%s/cmdline" % kid, "rb") as f:
                        if f.read().split(b"\0")[0] == os.fsencode(ordex):
                            return int(kid)
                except OSError:
                    pass
        except OSError:
            pass
        time.sleep(0.05)
    return None


def run_signal(name, sig, args, tmp, problems):
    """SIG while ORDEX waits at the list screen: the terminal is put back,
    the process ends by the signal, the folder is untouched."""
    base = os.path.join(tmp, name)
    made, drive = scenario.make_clips(args.tool, base)
    tmux = Tmux(base)
    try:
        start_ordex(tmux, base, args, drive)
        pid = ordex_pid(tmux.info()["pid"], args.ordex)
        if pid is None:
            problems.append("%s: ORDEX did not start" % name)
            return
        deadline = time.monotonic() + 15
        while "Four letter name" not in "".join(c[0] for c in tmux.screen()[4]):
            if time.monotonic() > deadline:
                problems.append("%s: no setup dialog" % name)
                return
            time.sleep(0.1)
        tmux.send(["a", "b", "c", "d", "Enter", "Enter"])
        deadline = time.monotonic() + 15
        while "PIXOR Work List" not in "".join(c[0] for c in tmux.screen()[1]):
            if time.monotonic() > deadline:
                problems.append("%s: no list screen" % name)
                return
            time.sleep(0.1)
        if not tmux.info()["alternate"]:
            problems.append("%s: ORDEX is not on the alternate screen" % name)
        os.kill(pid, sig)
        rc = wait_end(base)
        if rc != 128 + sig:
            problems.append("%s: exit status %s, want %d (ended by the signal)" % (name, rc, 128 + sig))
        if rc is not None:
            check_restored(name, tmux, base, problems)
        for f in os.listdir(made):
            if read(os.path.join(made, f)) != read(os.path.join(drive, f)):
                problems.append("%s: %s changed" % (name, f))
    finally:
        tmux.close()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--ordex", required=True)
    ap.add_argument("--tool", required=True)
    ap.add_argument("--keep", action="store_true")
    args = ap.parse_args()
    args.ordex = os.path.abspath(args.ordex)
    args.tool = os.path.abspath(args.tool)
    if not shutil.which("tmux"):
        print("missing program: tmux")
        return 1
    tmp = tempfile.mkdtemp(prefix="test_term_ordex-")
    problems = []

    made, drive, expect, rc = run_scenario("run1", args, tmp, scenario.RUN1_STEPS, problems)
    if not problems:
        files, want = scenario.run1_want(made)
        scenario.check_folder("run1", drive, expect, rc, files, want, 0, problems)
        scenario.check_run1_clips(drive, made, files, problems)

    # Run 2: Ctrl-C is the Ctrl-Break.
    if not problems:
        made, drive, expect, rc = run_scenario("run2", args, tmp, scenario.RUN2_STEPS, problems)
        if not problems:
            files, want = scenario.run2_want(made)
            scenario.check_folder("run2", drive, expect, rc, files, want, 255, problems)
            prompt = os.path.join(expect, "screen%d.txt" % scenario.RUN2_PROMPT_SCREEN)
            row5 = scenario.screen_row(prompt, 5)
            if row5 != scenario.SAVE_PROMPT:
                problems.append("run2: the screen before Y is not the save prompt: %r" % row5)

    # Runs 3 and 4: ended by a signal.
    if not problems:
        run_signal("run3", signal.SIGTERM, args, tmp, problems)
        run_signal("run4", signal.SIGSEGV, args, tmp, problems)

    return scenario.report("test_term_ordex", tmp, args.keep, problems)


if __name__ == "__main__":
    sys.exit(main())
