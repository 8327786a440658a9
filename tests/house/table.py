# SPDX-License-Identifier: MIT
"""Reads the tables the build and the checkers share (cmake/layers.txt,
pixor/resident.txt): each line a name and its items, blank-separated; a
name given on several lines has all their items, in order; # starts a
comment line. cmake/table.cmake reads them the same way for CMake.

    import table
    layers = table.read("cmake/layers.txt")      # {"programs": [...], ...}
"""
import os

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def read(path, repo=REPO):
    """{name: [items]} of the table at path (from the top of repo unless absolute)."""
    full = path if os.path.isabs(path) else os.path.join(repo, path)
    out = {}
    with open(full, encoding="utf-8") as f:
        for line in f:
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            name, *items = line.split()
            out.setdefault(name, []).extend(items)
    return out
