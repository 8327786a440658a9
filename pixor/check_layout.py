#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks PIXOR.COM's layout (pixor.ld): nothing that stays resident may use
what lies in .install, the code and data that only the start and the
installation use, which the resident copy does not keep. What lies there is
named once, in pixor/resident.txt (install-only): every section of those
files must lie in .install and nothing of any other file (the start-up's
own sections aside).

From the link map it takes where every input section went, and from the
object files (objdump) the relocations of each section: a reference from a
resident section to an .install section is an error, except the ones listed
in ALLOWED (references that only the installation follows).

It also follows the references from the resident copy's entry points (the
interrupt handlers, the routines handed to the kit, the end-of-program
routine) and lists resident sections that none of them reaches, as
candidates for .install (--unreached).

Sections are named here as the functions they hold, without the C++
mangling (".text.POPUPROUTINE" for the section of POPUPROUTINE(uint32_t)).

usage: check_layout.py PIXOR.map [--unreached]
       check_layout.py PIXOR.map --breaches   the placement rule shown failing
                                              on a one-line change of the table
"""
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "house"))
import table  # noqa: E402

TABLE = "pixor/resident.txt"
# the start-up's code that the installation gives back (pixor.ld.in)
STARTUP = "platform/dos/start.S"

# (from section, to section): taken only during the installation
ALLOWED = {
    (".text.INSTALLMESSAGE", ".text.INSTALLREPORT"),
}

# What the resident copy is entered by.
ROOTS = [
    ".text.tsr_isr", ".data.tsr_isr",
    ".text.POPUPROUTINE", ".text.INSTALLROUTINE",
    ".text.EXITRELEASE",
]


def without_arguments(name):
    """'ns::f(int, char*) const' -> 'ns::f' (what c++filt gives, its
    parameter list off)."""
    name = name.strip()
    if name.endswith(" const"):
        name = name[:-len(" const")]
    if not name.endswith(")"):
        return name
    depth = 0
    for i in range(len(name) - 1, -1, -1):
        if name[i] == ")":
            depth += 1
        elif name[i] == "(":
            depth -= 1
            if depth == 0:
                return name[:i]
    return name


def readable(sections):
    """{section: its name with the function's C++ mangling undone}."""
    kinds = {}
    for sec in sections:
        m = re.match(r"^(\.(?:text|rodata|data|bss))\.(_Z\S+)$", sec)
        if m:
            kinds[sec] = m.groups()
    names = dict((sec, sec) for sec in sections)
    if kinds:
        out = subprocess.run(["c++filt"], input="\n".join(sym for _, sym in kinds.values()) + "\n",
                             capture_output=True, text=True, check=True).stdout.split("\n")
        for (sec, (kind, _)), plain in zip(kinds.items(), out):
            names[sec] = kind + "." + without_arguments(plain)
    return names


def parse_map(path):
    """{(object, section): output section} of the kept input sections."""
    text = open(path).read()
    text = text[text.index("Linker script and memory map"):]
    lines = text.split("\n")
    placed = {}
    out = None
    i = 0
    while i < len(lines):
        line = lines[i]
        m = re.match(r"^(\.[\w.]+)\s", line) or re.match(r"^(\.[\w.]+)$", line)
        if m:
            out = m.group(1)
        m = re.match(r"^ (\.\S+)\s+0x[0-9a-f]+\s+0x([0-9a-f]+)\s+(\S+\.o)$", line)
        if m:
            placed[(m.group(3), m.group(1))] = (out, int(m.group(2), 16))
        else:
            m = re.match(r"^ (\.\S+)$", line)
            if m and i + 1 < len(lines):
                m2 = re.match(r"^\s+0x[0-9a-f]+\s+0x([0-9a-f]+)\s+(\S+\.o)$", lines[i + 1])
                if m2:
                    placed[(m2.group(2), m.group(1))] = (out, int(m2.group(1), 16))
                    i += 1
        i += 1
    return placed


def source_of(obj):
    """'.../PIXOR.dos/common/dialog.cpp.o' -> 'common/dialog.cpp'."""
    return obj.split(".dos/", 1)[-1][:-len(".o")]


def placement_errors(placed, install_only, part_resident=()):
    """Sections that lie where the table does not put them (a part-resident
    file's code may lie on either side: pixor.ld.in names what stays)."""
    errors = []
    linked = {source_of(o) for o, _ in placed}
    for f in install_only:
        if f not in linked:
            errors.append("%s names %s, which PIXOR does not link" % (TABLE, f))
    for (obj, sec), (out, size) in sorted(placed.items()):
        f = source_of(obj)
        if f == STARTUP or not size or (f in part_resident and sec.startswith(".text")):
            continue
        if f in install_only and out != ".install":
            errors.append("%s (%s) is resident, but %s has the file as install-only" % (sec, f, TABLE))
        elif f not in install_only and out == ".install":
            errors.append("%s (%s) lies in .install, which %s does not name" % (sec, f, TABLE))
    return errors


def objdump(args, obj):
    return subprocess.run(["objdump"] + args + [obj], capture_output=True, text=True, check=True).stdout


# A line of the table changed, and what the check must then say.
BREACHES = [
    ("common/yesno.cpp dropped from install-only", lambda t: [f for f in t if f != "common/yesno.cpp"],
     "(common/yesno.cpp) lies in .install, which %s does not name" % TABLE),
    ("common/zul.cpp added to install-only", lambda t: t + ["common/zul.cpp"],
     "(common/zul.cpp) is resident, but %s has the file as install-only" % TABLE),
    ("pixor/zoom.cpp added to install-only", lambda t: t + ["pixor/zoom.cpp"],
     "%s names pixor/zoom.cpp, which PIXOR does not link" % TABLE),
    ("platform/dos/bios.cpp dropped from part-resident", None,
     "(platform/dos/bios.cpp) lies in .install, which %s does not name" % TABLE),
]
# the same for the part-resident line
PART_BREACHES = {"platform/dos/bios.cpp dropped from part-resident":
                 lambda t: [f for f in t if f != "platform/dos/bios.cpp"]}


def breaches(placed):
    """Each breach of BREACHES refused by its message, the table as it is
    taken."""
    rows = table.read(TABLE)
    install_only = rows["install-only"]
    part = rows.get("part-resident", [])
    failed = 0
    for what, change, says in BREACHES:
        if change:
            errors = placement_errors(placed, change(list(install_only)), part)
        else:
            errors = placement_errors(placed, install_only, PART_BREACHES[what](list(part)))
        ok = any(says in e for e in errors)
        print("%s: %s" % ("refused" if ok else "NOT REFUSED", what))
        failed += not ok
    clean = placement_errors(placed, install_only, part)
    if clean:
        print("the table as it is fails:", clean[0])
        failed += 1
    print("layout breaches", "FAILED" if failed else "PASSED")
    return 1 if failed else 0


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    placed = parse_map(sys.argv[1])
    if "--breaches" in sys.argv:
        return breaches(placed)
    objects = sorted({o for o, _ in placed})
    allsections = {sec for _, sec in placed}
    defined = {}        # global symbol -> (object, section)
    local = {}          # (object, symbol) -> section
    relocs = {}         # (object, section) -> [target]
    for obj in objects:
        for line in objdump(["-t", "-w"], obj).split("\n"):
            m = re.match(r"^[0-9a-f]+ (.{7}) (\S+)\s+[0-9a-f]+\s+(\S+)$", line)
            if not m:
                continue
            flags, sec, name = m.groups()
            if sec in ("*UND*", "*ABS*"):
                continue
            if "g" in flags:
                defined[name] = (obj, sec)
            local[(obj, name)] = sec
        sec = None
        for line in objdump(["-r", "-w"], obj).split("\n"):
            m = re.match(r"^RELOCATION RECORDS FOR \[(.+)\]:$", line)
            if m:
                sec = m.group(1)
                allsections.add(sec)
                relocs.setdefault((obj, sec), [])
                continue
            m = re.match(r"^[0-9a-f]+\s+\S+\s+(\S+?)(?:[+-]0x[0-9a-f]+)?$", line)
            if m and sec:
                relocs[(obj, sec)].append(m.group(1))

    def target(obj, name):
        if (obj, name) in local:
            return (obj, local[(obj, name)])
        if name.startswith(".") and (obj, name) in placed:
            return (obj, name)
        return defined.get(name)

    name = readable(allsections)
    rows = table.read(TABLE)
    errors = placement_errors(placed, rows["install-only"], rows.get("part-resident", []))
    edges = {}
    for (obj, sec), targets in relocs.items():
        if (obj, sec) not in placed:
            continue
        for t in targets:
            node = target(obj, t)
            if node is None or node not in placed or node == (obj, sec):
                continue
            if (name[sec], name.get(node[1], node[1])) in ALLOWED:
                continue
            edges.setdefault((obj, sec), set()).add(node)
            if placed[(obj, sec)][0] != ".install" and placed[node][0] == ".install":
                errors.append("%s (%s) uses %s (%s), which is not kept resident (install-only in %s)"
                              % (name[sec], obj.split("/")[-1], name.get(node[1], node[1]),
                                 node[0].split("/")[-1], TABLE))

    if "--unreached" in sys.argv:
        seen = set()
        todo = [n for n in placed if name[n[1]] in ROOTS]
        while todo:
            n = todo.pop()
            if n in seen:
                continue
            seen.add(n)
            todo.extend(edges.get(n, ()))
        rest = [(size, name[sec], obj.split("/")[-1]) for (obj, sec), (out, size) in placed.items()
                if out in (".text", ".rodata", ".data") and (obj, sec) not in seen and size]
        for size, sec, obj in sorted(rest, reverse=True):
            print("not reached from the resident entries: %5d %s (%s)" % (size, sec, obj))
        print("total %d bytes" % sum(r[0] for r in rest))

    for e in errors:
        print("LAYOUT ERROR:", e)
    print("check_layout:", "FAILED" if errors else "ok", "(%d sections)" % len(placed))
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
