# SPDX-License-Identifier: MIT
"""The ORDEX scenario that runs in DOSBox (e2e/test_ordex.py) and in a real
terminal (tests/term/test_term_ordex.py): the key steps, the files and list
bytes each run must leave, and what both tests need to read the virtual
machine's expectations (ordex_e2e_tool expect).

Steps are xdotool key names, one group of keys a step; the terminal test
maps them to tmux's names.

Import it with this folder on sys.path:
    sys.path.insert(0, <this folder>); import ordex_scenario
"""
import os
import shutil
import subprocess

import cheader
from dosbox import report  # noqa: F401  (the scenario tests call scenario.report)
from textscreen import read_cells

CLIPS = 12                           # clips in the list ordex_e2e_tool makes
# The list line's layout, from the one description of it (common/cliplist.h).
FIELDS = ("LINECHARS", "LINENAMECOL", "LINENAMEWIDTH", "LINEWIDTHCOL", "LINEWIDTHWIDTH", "LINEHEIGHTCOL",
          "LINEHEIGHTWIDTH", "LINESIZECOL", "LINESIZEWIDTH", "LINEDESCCOL", "LINEDESCWIDTH")
COLUMN = dict(zip(FIELDS, cheader.values("common/cliplist.h", *FIELDS)))
LINE = COLUMN["LINECHARS"] + 2   # a list line with its CR LF


def keys(text):
    """Key names that type TEXT (letters, digits, blanks, full stops)."""
    names = {" ": "space", ".": "period"}
    return " ".join(names.get(c, c) for c in text)


# Run 1: a short name and a missing directory refused at the setup dialog
# (each says so and asks its own question again); page down and back,
# describe entry 2, rename entry 3 (first to a name that is taken: r closes
# the message and the name is asked again; then to a name without an
# extension, which gets .GRA), erase entry 5, view entry 7 (line 6 after the
# erase) and the whole-screen clip on page 1, quit.
RUN1_STEPS = [
    "a b Return",
    "A B C D Return", keys("nodir") + " Return",
    "Return",
    "Next", "Prior",
    "Down", "d", keys("Clip two") + " Return",
    "Down", "r", keys("abcd1.gra") + " Return",
    "r", keys("newname") + " Return",
    "Down", "Down", "e", "y",
    "Down", "v", "space",
    "Next", "v", "space",
    "q",
]

# Run 2: a change, then Ctrl-Break: the save prompt; Y writes the list and
# ORDEX ends with 255.
RUN2_STEPS = [
    "A B C D Return Return",
    "d", keys("broken off") + " Return",
    "ctrl+Pause",
    "y",
]
RUN2_PROMPT_SCREEN = 4               # the screen before the Y

# Run 3: Esc at the setup dialog's path question leaves ORDEX with exit code
# 0; nothing is written.
RUN3_STEPS = [
    "A B C D Return",
    "Escape",
]
SAVE_PROMPT = "Save the list file?   Yes or No"


def read(path):
    with open(path, "rb") as f:
        return f.read()


def listline(name, w, h, size, desc="." * 40):
    """A line of a .LST as the programs write it: the name and the
    description from their first columns, each number ending in its field's
    last column, blanks between."""
    c = COLUMN
    line = [" "] * c["LINECHARS"]

    def put(text, col):
        line[col:col + len(text)] = text

    put(name[:c["LINENAMEWIDTH"]], c["LINENAMECOL"])
    for v, field in ((w, "WIDTH"), (h, "HEIGHT"), (size, "SIZE")):
        text = str(v)
        put(text, c["LINE%sCOL" % field] + c["LINE%sWIDTH" % field] - len(text))
    put(desc[:c["LINEDESCWIDTH"]], c["LINEDESCCOL"])
    return ("".join(line) + "\r\n").encode("cp437")


def lines(lst):
    return [lst[i:i + LINE] for i in range(0, len(lst), LINE)]


def clip_files(without=()):
    return {"ABCD%d.GRA" % i for i in range(1, CLIPS + 1) if i not in without}


def with_desc(line, desc):
    c = COLUMN
    return line[:c["LINEDESCCOL"]] + desc.ljust(c["LINEDESCWIDTH"]) + b"\r\n"


def run1_want(made):
    """(files, list bytes) that run 1 must leave, from the list as made."""
    want = lines(read(os.path.join(made, "ABCD.LST")))
    want[1] = with_desc(want[1], b"Clip two")
    want[2] = b"NEWNAME.GRA".ljust(13) + want[2][13:]
    del want[4]
    return {"ABCD.LST", "NEWNAME.GRA"} | clip_files(without=(3, 5)), b"".join(want)


def run3_want(made):
    return {"ABCD.LST"} | clip_files(), read(os.path.join(made, "ABCD.LST"))


def run2_want(made):
    want = lines(read(os.path.join(made, "ABCD.LST")))
    want[0] = with_desc(want[0], b"broken off")
    return {"ABCD.LST"} | clip_files(), b"".join(want)


def check_run1_clips(drive, made, files, problems):
    """The clips run 1 left alone are unchanged; NEWNAME.GRA is ABCD3.GRA."""
    for f in files - {"ABCD.LST", "NEWNAME.GRA"}:
        if read(os.path.join(drive, f)) != read(os.path.join(made, f)):
            problems.append("run1: %s changed" % f)
    if read(os.path.join(drive, "NEWNAME.GRA")) != read(os.path.join(made, "ABCD3.GRA")):
        problems.append("run1: NEWNAME.GRA is not the renamed ABCD3.GRA")


# ---- the virtual machine's run ---------------------------------------------------------

def make_clips(tool, base):
    """Makes the list and its clips in BASE/made and copies them to BASE/c,
    the program's drive. Returns (made, drive)."""
    made, drive = os.path.join(base, "made"), os.path.join(base, "c")
    os.makedirs(made)
    subprocess.run([tool, "clips", made, str(CLIPS)], check=True)
    shutil.copytree(made, drive)
    return made, drive


def prepare(tool, base, steps):
    """make_clips, then STEPS on the virtual machine into BASE/expect.
    Returns (made, drive, expect, ok)."""
    made, drive = make_clips(tool, base)
    expect = os.path.join(base, "expect")
    stepsfile = os.path.join(base, "steps.txt")
    with open(stepsfile, "w") as f:
        f.write("\n".join(steps) + "\n")
    ok = subprocess.run([tool, "expect", made, stepsfile, expect]).returncode == 0
    # the virtual machine worked on its own copy: the made folder is untouched
    return made, drive, expect, ok


def expected_screens(expect, steps):
    """(i, step, path, picture) for the screen before each step and the one
    after the last (step None), as far as the virtual machine wrote them:
    path is screenN.ppm (picture True) for a Mode 9 screen, else screenN.txt."""
    for i, step in enumerate(steps + [None]):
        txt = os.path.join(expect, "screen%d.txt" % i)
        ppm = os.path.join(expect, "screen%d.ppm" % i)
        if os.path.exists(ppm):
            yield i, step, ppm, True
        elif os.path.exists(txt):
            yield i, step, txt, False
        else:
            return


def screen_row(path, row):
    """The text of row ROW (1..25) of a screenN.txt, without trailing blanks."""
    _, cells = read_cells(path)
    return "".join(chr(ch) for ch, _, _ in cells[row - 1]).rstrip()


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


# ---- after a run -------------------------------------------------------------------------

def check_folder(name, drive, expect, rc, want_files, want_list, want_code, problems,
                 harness=frozenset(), needed=frozenset()):
    """The drive holds WANT_FILES (besides the HARNESS files, of which NEEDED
    must be there) with the list WANT_LIST and the files the virtual machine
    left; the exit code RC and the virtual machine's are WANT_CODE."""
    got = set(os.listdir(drive))
    if got - harness != want_files or not needed <= got:
        problems.append("%s: files %s, want %s" % (name, sorted(got), sorted(want_files | harness)))
    vm_files = set(os.listdir(os.path.join(expect, "drive")))
    if vm_files != want_files:
        problems.append("%s: the virtual machine left %s" % (name, sorted(vm_files)))
    lst = read(os.path.join(drive, "ABCD.LST")) if "ABCD.LST" in got else b""
    if lst != want_list:
        problems.append("%s: ABCD.LST is\n%r\nwant\n%r" % (name, lst, want_list))
    for f in sorted(got & vm_files):
        if read(os.path.join(drive, f)) != read(os.path.join(expect, "drive", f)):
            problems.append("%s: %s differs from the virtual machine's" % (name, f))
    if str(rc) != str(want_code):
        problems.append("%s: exit code %s, want %s" % (name, rc, want_code))
    vm_rc = read(os.path.join(expect, "exit.txt")).decode().strip()
    if vm_rc != str(want_code):
        problems.append("%s: exit code %s on the virtual machine" % (name, vm_rc))
