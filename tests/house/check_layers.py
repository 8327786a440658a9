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

usage: check_layers.py REPO          the check
       check_layers.py REPO --breaches
                                     each rule shown failing on a one-line breach
                                     of a copy of the tree
"""
import os
import re
import shutil
import sys
import tempfile

INTERFACE = ("platform/platform.h", "platform/tsr.h", "platform/tsr_abi.h", "platform/mode9.h")
PROGRAMS = ("pixor/", "ordex/", "show9/", "common/")
FREESTANDING = ("stdint.h", "stddef.h")
# PIXOR's resident part and the headers of code that only its start runs
RESIDENT = ("pixor/pixor.cpp", "pixor/popup.cpp", "pixor/crosshair.cpp")
INSTALLONLY = ("common/dialog.h", "common/dosname.h", "common/machinecheck.h", "common/textout.h",
               "common/lineinput.h", "common/yesno.h", "platform/dos/tsr_dos.h")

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


def breaches(repo):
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
    print("layers breaches", "FAILED" if failed else "PASSED")
    return 1 if failed else 0


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    repo = sys.argv[1]
    if "--breaches" in sys.argv[2:]:
        return breaches(repo)
    found = problems_of(repo)
    for p in found:
        print("PROBLEM:", p)
    print("layers", "FAILED" if found else "PASSED", "(%d files)" % len(sources(repo)))
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
