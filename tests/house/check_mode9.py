#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The Mode 9 geometry (320 x 200, 4 bits a pixel, the banks, the bytes of a
line) has one definition, platform/mode9.h, and everything else reads it:

- no C++ file of the programs, the platform or the tools gives one of its
  names a number of its own (an enum member or constexpr) or writes the
  bank size (0x2000) out;
- the Python scripts take it from the header (e2e/mode9.py through
  e2e/cheader.py): no script gives one of its names a number;
- web/clips.js holds the header's values in its MODE9 line (make web
  writes that line from the header; the source's copy must agree).

usage: check_mode9.py REPO              the check
       check_mode9.py REPO --breaches   each rule shown failing on a one-line
                                        breach of a copy of the tree
"""
import os
import re
import shutil
import sys
import tempfile

HEADER = "platform/mode9.h"
NAMES = ("WIDTH", "HEIGHT", "PIXELBITS", "LINEBYTES", "BANKS", "BANKSIZE", "FBSIZE", "MAXX", "MAXY")
CPP = ("pixor/", "ordex/", "show9/", "common/", "platform/", "tools/")
PYTHON = ("e2e/",)
JS = "web/clips.js"
JSNAMES = ("WIDTH", "HEIGHT", "LINEBYTES", "BANKS", "BANKSIZE", "FBSIZE")

NUMBER = r"(?:0[xX][0-9A-Fa-f]+|\d+)[uUlL]*"
# NAME = <number> as an enum member or a constexpr
CPP_DEFINITION = re.compile(r"(?:[{,]|\bconstexpr\b[\w:\s]*?)\s*\b(%s)\s*=\s*%s(?=\s*[,};])"
                            % ("|".join(NAMES), NUMBER))
BANKSTEP = re.compile(r"\b0[xX]0*2000\b")
PY_DEFINITION = re.compile(r"^\s*(?:\w+\s*,\s*)*?(%s|FB_BYTES)\s*(?:,\s*\w+\s*)*=\s*(?:%s|\(?\s*%s\s*,)"
                           % ("|".join(NAMES), NUMBER, NUMBER), re.M)
JSLINE = re.compile(r"^  const MODE9 = \{(.*)\}; // MODE9 GEOMETRY", re.M)


def code_of(text):
    """C++ text without its comments and string literals."""
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    text = re.sub(r"//[^\n]*", "", text)
    return re.sub(r'"(?:\\.|[^"\\\n])*"', '""', text)


def files(repo, tops, ends):
    out = []
    for top in tops:
        for root, _, names in os.walk(os.path.join(repo, top)):
            out += [os.path.relpath(os.path.join(root, n), repo) for n in names if n.endswith(ends)]
    return sorted(out)


def header_values(repo):
    sys.path.insert(0, os.path.join(repo, "e2e"))
    try:
        import cheader
        return dict(zip(NAMES, cheader.values(os.path.join(repo, HEADER), *NAMES)))
    finally:
        sys.path.pop(0)
        sys.modules.pop("cheader", None)


def problems_of(repo):
    found = []
    for f in files(repo, CPP, (".cpp", ".h", ".S")):
        if f == HEADER:
            continue
        with open(os.path.join(repo, f), encoding="utf-8", errors="replace") as fh:
            code = code_of(fh.read())
        for m in CPP_DEFINITION.finditer(code):
            found.append("%s defines %s again: the geometry is %s's (mode9::%s)" % (f, m.group(1), HEADER, m.group(1)))
        if BANKSTEP.search(code):
            found.append("%s writes the bank size out: the geometry is %s's (mode9::BANKSIZE)" % (f, HEADER))
    for f in files(repo, PYTHON, (".py",)):
        with open(os.path.join(repo, f), encoding="utf-8") as fh:
            text = fh.read()
        for m in PY_DEFINITION.finditer(text):
            found.append("%s gives %s a number: the geometry is %s's (cheader.values)" % (f, m.group(1), HEADER))
    values = header_values(repo)
    with open(os.path.join(repo, JS), encoding="utf-8") as fh:
        m = JSLINE.search(fh.read())
    if not m:
        found.append("%s has no MODE9 line (make web writes the geometry there)" % JS)
    else:
        got = dict((k.strip(), v.strip()) for k, v in (kv.split(":") for kv in m.group(1).split(",")))
        want = dict((n, str(values[n])) for n in JSNAMES)
        if got != want:
            found.append("%s's MODE9 line %s is not %s's %s" % (JS, got, HEADER, want))
    return found


# One line added (or changed) in one file, for each rule: the check must name it.
BREACHES = [
    ("pixor/crosshair.cpp", "enum { LINEBYTES = 160 };", "defines LINEBYTES again"),
    ("common/tgraph50.cpp", "constexpr int MAXY = 199;", "defines MAXY again"),
    ("show9/scene.cpp", "enum { MAXX = 319, MAXY = 199 };", "defines MAXY again"),   # not the first member
    ("platform/term/term.cpp", "static const int BANK = 0x2000;", "writes the bank size out"),
    ("e2e/mode9.py", "FB_BYTES = 0x8000", "gives FB_BYTES a number"),
    ("e2e/tour.py", "WIDTH, HEIGHT = 320, 200", "gives WIDTH a number"),
    (JS, "WIDTH: 320 -> WIDTH: 321", "MODE9 line"),
]


def breaches(repo):
    failed = 0
    with tempfile.TemporaryDirectory(prefix="mode9-") as tmp:
        for top in CPP + PYTHON:
            shutil.copytree(os.path.join(repo, top), os.path.join(tmp, top))
        os.makedirs(os.path.join(tmp, "web"))
        shutil.copy(os.path.join(repo, JS), os.path.join(tmp, JS))
        for f, line, says in BREACHES:
            path = os.path.join(tmp, f)
            with open(path, encoding="utf-8") as fh:
                before = fh.read()
            if " -> " in line:
                old, new = line.split(" -> ")
                after = before.replace(old, new, 1)
            else:
                after = before + line + "\n"
            with open(path, "w", encoding="utf-8") as fh:
                fh.write(after)
            got = problems_of(tmp)
            with open(path, "w", encoding="utf-8") as fh:
                fh.write(before)
            ok = after != before and any(p.startswith(f) and says in p for p in got)
            print("%s: %s + %s" % ("refused" if ok else "NOT REFUSED", f, line))
            failed += not ok
        clean = problems_of(tmp)
        if clean:
            print("the copy without breaches fails:", clean[0])
            failed += 1
    print("mode9 breaches", "FAILED" if failed else "PASSED")
    return 1 if failed else 0


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    repo = os.path.abspath(sys.argv[1])
    if "--breaches" in sys.argv[2:]:
        return breaches(repo)
    found = problems_of(repo)
    for p in found:
        print("PROBLEM:", p)
    print("mode9", "FAILED" if found else "PASSED")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
