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

The build keeps the first three rules itself: it compiles each layer with
an include folder that holds only what the layer may use (--views, at
configure time), so a breach does not find its header.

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

INTERFACE = ("platform/platform.h", "platform/tsr.h", "platform/tsr_abi.h", "platform/mode9.h")
PROGRAMS = ("pixor/", "ordex/", "show9/", "common/")
FREESTANDING = ("stdint.h", "stddef.h")
# PIXOR's resident part and the headers of code that only its start runs
RESIDENT = ("pixor/pixor.cpp", "pixor/popup.cpp", "pixor/crosshair.cpp")
INSTALLONLY = ("common/dialog.h", "common/dosname.h", "common/machinecheck.h", "common/textout.h",
               "common/lineinput.h", "common/yesno.h", "platform/dos/tsr_dos.h")

# What each layer's include folder holds (links into the tree).
VIEWS = {
    "programs": PROGRAMS + INTERFACE,
    "tools": PROGRAMS + INTERFACE + ("tools/", "platform/hostcore/", "platform/term/"),
    "dos": INTERFACE + ("platform/dos/",),
}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


def sources(repo):
    out = []
    for top in PROGRAMS + ("tools/", "platform/dos/"):
        for root, _, names in os.walk(os.path.join(repo, top)):
            for n in names:
                if n.endswith((".cpp", ".h", ".S")):
                    out.append(os.path.relpath(os.path.join(root, n), repo))
    return sorted(out)


def problems_of(repo):
    found = []
    for f in sources(repo):
        with open(os.path.join(repo, f), encoding="utf-8", errors="replace") as fh:
            text = fh.read()
        for kind, name in INCLUDE.findall(text):
            platform = kind == '"' and name.startswith("platform/")
            if f.startswith(PROGRAMS) and platform and name not in INTERFACE:
                found.append("%s includes %s: the programs use the platform's interface only" % (f, name))
            if f.startswith("tools/") and platform and name not in INTERFACE \
                    and not name.startswith(("platform/hostcore/", "platform/term/")):
                found.append("%s includes %s: a host tool uses the interface and the Linux backends only" % (f, name))
            if f.startswith("platform/dos/"):
                if kind == "<" and name not in FREESTANDING:
                    found.append("%s includes <%s>: the real-mode build has no hosted library" % (f, name))
                if platform and not name.startswith("platform/dos/") and name not in INTERFACE:
                    found.append("%s includes %s: platform/dos takes nothing of the Linux side" % (f, name))
            if f in RESIDENT and kind == '"' and name in INSTALLONLY:
                found.append("%s includes %s: PIXOR's resident part uses no install-only code" % (f, name))
    return found


# One line added to one file, for each rule: the check must name it.
BREACHES = [
    ("common/cliplist.cpp", '#include "platform/dos/psp.h"', "the programs use the platform's interface only"),
    ("ordex/worklist.cpp", '#include "platform/vm/vm.h"', "the programs use the platform's interface only"),
    ("tools/clipkit/check.cpp", '#include "platform/vm/vm.h"', "a host tool uses the interface and the Linux"),
    ("platform/dos/files.cpp", '#include "platform/hostcore/dosfs.h"', "platform/dos takes nothing of the Linux side"),
    ("platform/dos/bios.cpp", "#include <string>", "the real-mode build has no hosted library"),
    ("pixor/popup.cpp", '#include "common/dosname.h"', "PIXOR's resident part uses no install-only code"),
]


def views(repo, out):
    """Make out/<layer>/ with a link for each folder and header the layer may use."""
    for layer, entries in VIEWS.items():
        top = os.path.join(out, layer)
        if os.path.isdir(top):
            shutil.rmtree(top)
        for entry in entries:
            link = os.path.join(top, entry.rstrip("/"))
            os.makedirs(os.path.dirname(link), exist_ok=True)
            os.symlink(os.path.join(os.path.abspath(repo), entry.rstrip("/")), link)


def compiles(cxx, view, source, extra=()):
    """Does the source compile (syntax only) with the layer's include folder?"""
    cmd = [cxx, "-std=gnu++17", "-fsyntax-only", "-I", view, *extra, source]
    return subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0


# the include breaches, compiled: (the file's layer, compiler flags)
COMPILED = {"common/": ("programs", ()), "ordex/": ("programs", ()), "tools/": ("tools", ()),
            "platform/dos/": ("dos", ("-m16", "-ffreestanding", "-DPLAT_DOS"))}


def compile_breaches(tmp, viewdir, cxx):
    """The compiler refuses each include breach that the views can stop,
    and takes the same file without it."""
    failed = 0
    for f, line, _ in BREACHES:
        top = next((t for t in COMPILED if f.startswith(t)), None)
        if top is None or not line.startswith('#include "'):
            continue
        layer, extra = COMPILED[top]
        path = os.path.join(tmp, f)
        with open(path, encoding="utf-8") as fh:
            before = fh.read()
        clean = compiles(cxx, os.path.join(viewdir, layer), path, extra)
        with open(path, "w", encoding="utf-8") as fh:
            fh.write(line + "\n" + before)
        breached = compiles(cxx, os.path.join(viewdir, layer), path, extra)
        with open(path, "w", encoding="utf-8") as fh:
            fh.write(before)
        ok = clean and not breached
        print("%s: %s + %s (%s view)" % ("build refuses" if ok else "BUILD TAKES IT" if clean else
                                         "DOES NOT BUILD CLEAN", f, line, layer))
        failed += not ok
    return failed


def breaches(repo, viewdir=None, cxx=None):
    failed = 0
    with tempfile.TemporaryDirectory(prefix="layers-") as tmp:
        for top in PROGRAMS + ("tools/", "platform/"):
            shutil.copytree(os.path.join(repo, top), os.path.join(tmp, top))
        for f, line, says in BREACHES:
            path = os.path.join(tmp, f)
            with open(path, encoding="utf-8") as fh:
                before = fh.read()
            with open(path, "w", encoding="utf-8") as fh:
                fh.write(line + "\n" + before)
            got = problems_of(tmp)
            with open(path, "w", encoding="utf-8") as fh:
                fh.write(before)
            ok = any(p.startswith(f + " ") and says in p for p in got)
            print("%s: %s + %s" % ("refused" if ok else "NOT REFUSED", f, line))
            failed += not ok
        clean = problems_of(tmp)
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
    found = problems_of(repo)
    for p in found:
        print("PROBLEM:", p)
    print("layers", "FAILED" if found else "PASSED", "(%d files)" % len(sources(repo)))
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
