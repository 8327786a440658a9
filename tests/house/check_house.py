#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The house rules a change must keep: the C++ code as .clang-format has it
(clang-format --dry-run), the Python scripts clean by flake8 (.flake8), the
shell scripts by shellcheck, and an SPDX line at the top of every source
file.

usage: check_house.py REPO [--clang-format PROGRAM] [--flake8 PROGRAM] [--shellcheck PROGRAM]
"""
import argparse
import os
import subprocess
import sys

SOURCE = (".cpp", ".h", ".S", ".ld", ".py", ".sh", ".cmake", ".js", ".css", ".html")
NAMED = ("CMakeLists.txt", "Makefile", "run")
TAG = "SPDX-License-Identifier: MIT"


def tracked(repo):
    out = subprocess.run(["git", "-C", repo, "ls-files"], capture_output=True, text=True)
    if out.returncode == 0:
        return out.stdout.split()
    files = []      # not a git checkout: every file below the tree
    for root, dirs, names in os.walk(repo):
        dirs[:] = [d for d in dirs if d not in (".git", "build", "node_modules")]
        files += [os.path.relpath(os.path.join(root, n), repo) for n in names]
    return files


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("repo")
    ap.add_argument("--clang-format", default="clang-format")
    ap.add_argument("--flake8", default="flake8")
    ap.add_argument("--shellcheck", default="shellcheck")
    args = ap.parse_args()
    files = [f for f in tracked(args.repo) if not f.startswith(("fuzz/corpus/", "node_modules/"))]
    problems = []

    for f in files:
        if f.endswith(SOURCE) or os.path.basename(f) in NAMED:
            with open(os.path.join(args.repo, f), "rb") as fh:
                head = fh.read(300).decode("utf-8", "replace").splitlines()[:3]
            if not any(TAG in line for line in head):
                problems.append("%s: no SPDX line at the top" % f)

    cpp = [os.path.join(args.repo, f) for f in files if f.endswith((".cpp", ".h"))]
    r = subprocess.run([args.clang_format, "--dry-run", "--Werror", "--style=file"] + cpp,
                       capture_output=True, text=True)
    if r.returncode != 0:
        shown = sorted({line.split(":")[0] for line in r.stderr.splitlines() if ": error:" in line})
        problems.append("not formatted as .clang-format has it (clang-format -i): %s"
                        % ", ".join(os.path.relpath(p, args.repo) for p in shown) or r.stderr.strip())

    for tool, ext, cmd in (("flake8", ".py", [args.flake8, "--config", os.path.join(args.repo, ".flake8")]),
                           ("shellcheck", ".sh", [args.shellcheck])):
        scripts = [os.path.join(args.repo, f) for f in files if f.endswith(ext)]
        r = subprocess.run(cmd + scripts, capture_output=True, text=True, cwd=args.repo)
        if r.returncode != 0:
            shown = (r.stdout + r.stderr).strip().splitlines()
            problems.append("%s: %s" % (tool, "\n    ".join(shown[:20])))

    for p in problems:
        print("PROBLEM:", p)
    print("house", "FAILED" if problems else "PASSED", "(%d files)" % len(files))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
