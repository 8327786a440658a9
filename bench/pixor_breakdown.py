#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""PIXOR's resident part by kind, from the link map (pixor.ld keeps the
resident part first, from the PSP to __resident_end): PSP, code, data
(constants and state), the pop-up stack (also the stack of the second
start's report and of the removal), and the alignment between sections.
The stream buffer lies in the PSP. The pop-up stack's size comes from
pixor.h; the map must give SCRATCH that size.

usage: pixor_breakdown.py PIXOR.map PIXOR.H"""
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import cheader  # noqa: E402


def sections(text):
    """{section name: size} of the output sections and of the input sections
    (the first of each name)."""
    sizes = {}
    for m in re.finditer(r"^ ?(\.[\w.]+)\s+0x[0-9a-f]+\s+0x([0-9a-f]+)", text, re.M):
        sizes.setdefault(m.group(1), int(m.group(2), 16))
    return sizes


def symbol(text, name):
    m = re.search(r"^\s+0x([0-9a-f]+)\s+%s\b" % re.escape(name), text, re.M)
    if not m:
        raise SystemExit("pixor_breakdown: no symbol %s in the map" % name)
    return int(m.group(1), 16)


def breakdown(mapfile, headerfile):
    with open(mapfile) as f:
        text = f.read()
    text = text[text.index("Linker script and memory map"):]
    sec = sections(text)
    try:
        popup = cheader.values(os.path.abspath(headerfile), "POPUPSTACKBYTES")
    except KeyError as e:
        raise SystemExit("pixor_breakdown: %s" % e)
    if sec.get(".bss.SCRATCH") != popup:
        raise SystemExit("pixor_breakdown: SCRATCH is %s bytes in the map, pixor.h gives %d"
                         % (sec.get(".bss.SCRATCH"), popup))
    end = symbol(text, "__resident_end")
    parts = [
        ("PSP", 0x100),
        ("code", sec[".entry"] + sec[".text"]),
        ("data", sec[".rodata"] + sec[".data"] + sec[".bss"] - popup),
        ("pop-up stack", popup),
    ]
    align = end - sum(n for _, n in parts)
    if not 0 <= align < 64:
        raise SystemExit("pixor_breakdown: %d bytes between the sections" % align)
    return parts + [("alignment", align)], end


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    parts, end = breakdown(sys.argv[1], sys.argv[2])
    print("PIXOR resident part from the map: %d bytes (%d paragraphs): %s"
          % (end, (end + 15) // 16, ", ".join("%s %d" % p for p in parts)))


if __name__ == "__main__":
    main()
