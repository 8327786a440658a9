#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The house rules a change must keep: the C++ code as .clang-format has it
(clang-format --dry-run), the Python scripts clean by flake8 (.flake8), the
shell scripts by shellcheck, an SPDX line at the top of every source file,
and every text file as .editorconfig says (charset, line ends, the final
newline, no trailing blanks, no tab where it asks for spaces).

usage: check_house.py REPO [--clang-format PROGRAM] [--flake8 PROGRAM] [--shellcheck PROGRAM]
"""
import argparse
import os
import re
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


def editorconfig(repo):
    """[(pattern, {property: value})] of the tree's .editorconfig, in order."""
    sections = []
    with open(os.path.join(repo, ".editorconfig"), encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith(("#", ";")):
                continue
            if line.startswith("[") and line.endswith("]"):
                sections.append((line[1:-1], {}))
            elif sections and "=" in line:
                key, value = (x.strip() for x in line.split("=", 1))
                sections[-1][1][key.lower()] = value.lower()
    return sections


def glob(pattern):
    """An .editorconfig section's pattern as a regular expression on a path
    from the top: ** any path, * and ? within a folder, {a,b} either; a
    pattern without / matches in every folder."""
    out, i = "", 0
    while i < len(pattern):
        if pattern.startswith("**", i):
            out, i = out + ".*", i + 2
            continue
        c = pattern[i]
        if c == "*":
            out += "[^/]*"
        elif c == "?":
            out += "[^/]"
        elif c == "{" and "}" in pattern[i:]:
            j = pattern.index("}", i)
            out += "(?:" + "|".join(re.escape(a) for a in pattern[i + 1:j].split(",")) + ")"
            i = j
        else:
            out += re.escape(c)
        i += 1
    return re.compile(("(?:.*/)?" if "/" not in pattern else "") + out.lstrip("/") + "$")


def whitespace_problems(repo, files):
    sections = [(glob(p), props) for p, props in editorconfig(repo)]
    problems = []
    for f in files:
        props = {}
        for pattern, p in sections:
            if pattern.match(f):
                props.update(p)
        with open(os.path.join(repo, f), "rb") as fh:
            data = fh.read()
        if b"\0" in data or f.endswith(".png"):
            continue    # not text
        said = []
        if props.get("charset") == "utf-8":
            try:
                data.decode("utf-8")
            except UnicodeDecodeError as e:
                said.append("not UTF-8 (byte %d)" % e.start)
        if props.get("end_of_line") == "lf" and b"\r" in data:
            said.append("a CR at line %d" % (data[:data.index(b"\r")].count(b"\n") + 1))
        if props.get("insert_final_newline") == "true" and data and not data.endswith(b"\n"):
            said.append("no newline at the end")
        lines = data.split(b"\n")
        if props.get("trim_trailing_whitespace") == "true":
            bad = next((n for n, line in enumerate(lines, 1) if line.rstrip(b"\r").endswith((b" ", b"\t"))), None)
            if bad:
                said.append("trailing blanks at line %d" % bad)
        if props.get("indent_style") == "space":
            bad = next((n for n, line in enumerate(lines, 1) if line.startswith(b"\t")), None)
            if bad:
                said.append("a tab indents line %d" % bad)
        if said:
            problems.append("%s: %s (.editorconfig)" % (f, "; ".join(said)))
    return problems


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

    problems += whitespace_problems(args.repo, [f for f in files if os.path.isfile(os.path.join(args.repo, f))])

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
