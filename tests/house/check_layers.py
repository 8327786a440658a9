#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""What may use what (docs/architecture.md), checked on the #include lines:

- the programs and the shared code (pixor/, ordex/, show9/, common/) use
  of platform/ only its interface headers (platform.h, tsr.h, tsr_abi.h,
  mode9.h);
- the host tools (tools/) as well, and the Linux backends they are built
  on (platform/hostcore/, platform/term/); never platform/dos or platform/vm;
- platform/dos/ takes nothing of the Linux side: no other platform folder
  and no header of a hosted library (only <stdint.h> and <stddef.h>);
- PIXOR's resident files include no install-only header.

The layers and their folders are the table cmake/layers.txt, PIXOR's
resident and install-only files the table pixor/resident.txt; the build
reads the same tables. It keeps the first three rules itself: it compiles
each layer with an include folder that holds only what the layer may use
(--views, at configure time), so a breach does not find its header ("No
such file or directory"); this check then names the rule.

usage: check_layers.py REPO          the check
       check_layers.py REPO --breaches [--views DIR --cxx CXX]
                                     each rule shown failing on a one-line breach
                                     of a copy of the tree (and, with the views,
                                     the compiler refusing each include breach)
       check_layers.py REPO --views DIR
                                     DIR/programs, DIR/tools and DIR/dos: the
                                     include folders of the layers, as links
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

import table

LAYERS_TABLE = "cmake/layers.txt"
RESIDENT_TABLE = "pixor/resident.txt"


class Layers:
    """The two tables of a tree."""

    def __init__(self, repo):
        t = table.read(LAYERS_TABLE, repo)
        self.interface = tuple(t["interface"])
        self.programs = tuple(t["programs"])
        self.tools = tuple(t["tools"])
        self.backends = tuple(t["backends"])
        self.dos = tuple(t["dos"])
        self.freestanding = tuple(t["freestanding"])
        # what each layer's include folder holds (links into the tree)
        self.views = {name[len("view."):]: tuple(e for layer in layers for e in t[layer])
                      for name, layers in t.items() if name.startswith("view.")}
        r = table.read(RESIDENT_TABLE, repo)
        self.resident = tuple(r["resident"])
        # the header beside each install-only source
        self.installonly = tuple(h for h in (os.path.splitext(f)[0] + ".h" for f in r["install-only"])
                                 if os.path.exists(os.path.join(repo, h)))


INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


def sources(repo, lay):
    out = []
    for top in lay.programs + lay.tools + lay.dos:
        for root, _, names in os.walk(os.path.join(repo, top)):
            for n in names:
                if n.endswith((".cpp", ".h", ".S")):
                    out.append(os.path.relpath(os.path.join(root, n), repo))
    return sorted(out)


# the rules, as the check states them
PROGRAMS_RULE = "the programs use the platform's interface only"
TOOLS_RULE = "a host tool uses the interface and the Linux backends only"
DOS_LIBRARY_RULE = "the real-mode build has no hosted library"
DOS_RULE = "platform/dos takes nothing of the Linux side"
RESIDENT_RULE = "PIXOR's resident part uses no install-only code"


def problems_of(repo):
    lay = Layers(repo)
    found = []

    def breach(f, name, rule, where):
        found.append("%s includes %s: %s (%s)" % (f, name, rule, where))

    for f in sources(repo, lay):
        with open(os.path.join(repo, f), encoding="utf-8", errors="replace") as fh:
            text = fh.read()
        for kind, name in INCLUDE.findall(text):
            platform = kind == '"' and name.startswith("platform/")
            if f.startswith(lay.programs) and platform and name not in lay.interface:
                breach(f, name, PROGRAMS_RULE, LAYERS_TABLE + ": programs, interface")
            if f.startswith(lay.tools) and platform and name not in lay.interface \
                    and not name.startswith(lay.backends):
                breach(f, name, TOOLS_RULE, LAYERS_TABLE + ": tools, interface, backends")
            if f.startswith(lay.dos):
                if kind == "<" and name not in lay.freestanding:
                    breach(f, "<%s>" % name, DOS_LIBRARY_RULE, LAYERS_TABLE + ": freestanding")
                if platform and not name.startswith(lay.dos) and name not in lay.interface:
                    breach(f, name, DOS_RULE, LAYERS_TABLE + ": dos, interface")
            if f in lay.resident and kind == '"' and name in lay.installonly:
                breach(f, name, RESIDENT_RULE, RESIDENT_TABLE + ": install-only")
    return found


# One line added to one file, for each rule: the check must name the rule
# and its table.
BREACHES = [
    ("common/cliplist.cpp", '#include "platform/dos/psp.h"', PROGRAMS_RULE, LAYERS_TABLE),
    ("ordex/worklist.cpp", '#include "platform/vm/vm.h"', PROGRAMS_RULE, LAYERS_TABLE),
    ("tools/clipkit/check.cpp", '#include "platform/vm/vm.h"', TOOLS_RULE, LAYERS_TABLE),
    ("platform/dos/files.cpp", '#include "platform/hostcore/dosfs.h"', DOS_RULE, LAYERS_TABLE),
    ("platform/dos/bios.cpp", "#include <string>", DOS_LIBRARY_RULE, LAYERS_TABLE),
    ("pixor/popup.cpp", '#include "common/dosname.h"', RESIDENT_RULE, RESIDENT_TABLE),
    ("pixor/crosshair.cpp", '#include "common/textout.h"', RESIDENT_RULE, RESIDENT_TABLE),
]


def table_problems(repo):
    """Entries of the tables that name nothing in the tree."""
    lay = Layers(repo)
    found = []
    for entry in lay.interface + lay.programs + lay.tools + lay.backends + lay.dos:
        if not os.path.exists(os.path.join(repo, entry)):
            found.append("%s names %s, which is not in the tree" % (LAYERS_TABLE, entry))
    r = table.read(RESIDENT_TABLE, repo)
    for entry in r["resident"] + r["install-only"]:
        if not os.path.exists(os.path.join(repo, entry)):
            found.append("%s names %s, which is not in the tree" % (RESIDENT_TABLE, entry))
    return found


def views(repo, out):
    """Make out/<layer>/ with a link for each folder and header the layer may use."""
    for layer, entries in Layers(repo).views.items():
        top = os.path.join(out, layer)
        if os.path.isdir(top):
            shutil.rmtree(top)
        for entry in entries:
            link = os.path.join(top, entry.rstrip("/"))
            os.makedirs(os.path.dirname(link), exist_ok=True)
            os.symlink(os.path.join(os.path.abspath(repo), entry.rstrip("/")), link)


def compile_errors(cxx, view, source, extra=()):
    """The compiler's errors for the source (syntax only) with the layer's
    include folder; "" when it compiles."""
    cmd = [cxx, "-std=gnu++17", "-fsyntax-only", "-I", view, *extra, source]
    r = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    return "" if r.returncode == 0 else r.stderr or "exit code %d" % r.returncode


# how g++ and clang++ say that a header is not found
NOT_FOUND = ("No such file or directory", "file not found")
# compiler flags of a layer's breaches, compiled
FLAGS = {"programs": (), "tools": (), "dos": ("-m16", "-ffreestanding", "-DPLAT_DOS")}


def compile_breaches(tmp, viewdir, cxx):
    """The compiler refuses each include breach that the views can stop, not
    finding the header, and takes the same file without it; the check's
    message for it names the rule and the table."""
    lay = Layers(tmp)
    failed = 0
    for f, line, says, where in BREACHES:
        layer = next((name for name, tops in (("programs", lay.programs), ("tools", lay.tools), ("dos", lay.dos))
                      if f.startswith(tops)), None)
        if layer is None or not line.startswith('#include "') or where != LAYERS_TABLE:
            continue
        view = os.path.join(viewdir, layer)
        path = os.path.join(tmp, f)
        with open(path, encoding="utf-8") as fh:
            before = fh.read()
        clean = compile_errors(cxx, view, path, FLAGS[layer])
        with open(path, "w", encoding="utf-8") as fh:
            fh.write(line + "\n" + before)
        breached = compile_errors(cxx, view, path, FLAGS[layer])
        told = [p for p in problems_of(tmp) if p.startswith(f + " ")]
        with open(path, "w", encoding="utf-8") as fh:
            fh.write(before)
        ok = not clean and any(m in breached for m in NOT_FOUND) and any(says in p and where in p for p in told)
        print("%s: %s + %s (%s view)" % ("build refuses" if ok else "DOES NOT BUILD CLEAN" if clean else
                                         "BUILD TAKES IT" if not breached else "NOT EXPLAINED", f, line, layer))
        if clean:
            print("   ", clean.strip().splitlines()[0])
        elif ok:
            said = next(x for x in breached.splitlines() if any(m in x for m in NOT_FOUND))
            print("    the compiler:", said.split(": ", 1)[-1])
            print("    the check:   ", told[0])
        failed += not ok
    return failed


def breaches(repo, viewdir=None, cxx=None):
    failed = 0
    with tempfile.TemporaryDirectory(prefix="layers-") as tmp:
        lay = Layers(repo)
        for top in lay.programs + lay.tools + ("platform/",):
            shutil.copytree(os.path.join(repo, top), os.path.join(tmp, top), dirs_exist_ok=True)
        for t in (LAYERS_TABLE, RESIDENT_TABLE):
            os.makedirs(os.path.dirname(os.path.join(tmp, t)), exist_ok=True)
            shutil.copy(os.path.join(repo, t), os.path.join(tmp, t))
        for f, line, says, where in BREACHES:
            path = os.path.join(tmp, f)
            with open(path, encoding="utf-8") as fh:
                before = fh.read()
            with open(path, "w", encoding="utf-8") as fh:
                fh.write(line + "\n" + before)
            got = problems_of(tmp)
            with open(path, "w", encoding="utf-8") as fh:
                fh.write(before)
            ok = any(p.startswith(f + " ") and says in p and where in p for p in got)
            print("%s: %s + %s" % ("refused" if ok else "NOT REFUSED", f, line))
            failed += not ok
        # a table naming what is not there: one line added to each
        for t, line in ((LAYERS_TABLE, "programs      paint/"), (RESIDENT_TABLE, "resident      pixor/zoom.cpp")):
            path = os.path.join(tmp, t)
            with open(path, encoding="utf-8") as fh:
                before = fh.read()
            with open(path, "a", encoding="utf-8") as fh:
                fh.write(line + "\n")
            got = table_problems(tmp)
            with open(path, "w", encoding="utf-8") as fh:
                fh.write(before)
            ok = any(p.startswith(t + " names " + line.split()[1]) for p in got)
            print("%s: %s + %s" % ("refused" if ok else "NOT REFUSED", t, line))
            failed += not ok
        clean = problems_of(tmp) + table_problems(tmp)
        if clean:
            print("the copy without breaches fails:", clean[0])
            failed += 1
        if viewdir:
            failed += compile_breaches(tmp, viewdir, cxx)
    print("layers breaches", "FAILED" if failed else "PASSED")
    return 1 if failed else 0


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    repo = sys.argv[1]
    args = sys.argv[2:]
    viewdir = args[args.index("--views") + 1] if "--views" in args else None
    if "--breaches" in args:
        cxx = args[args.index("--cxx") + 1] if "--cxx" in args else "g++"
        return breaches(repo, viewdir, cxx)
    if viewdir:
        views(repo, viewdir)
        return 0
    found = table_problems(repo) + problems_of(repo)
    for p in found:
        print("PROBLEM:", p)
    if any(LAYERS_TABLE in p for p in found):
        print("(the build's \"No such file or directory\" for such an include is this rule: each layer compiles\n"
              " with build/include/LAYER, which holds only what %s lets the layer use)" % LAYERS_TABLE)
    print("layers", "FAILED" if found else "PASSED", "(%d files)" % len(sources(repo, Layers(repo))))
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
