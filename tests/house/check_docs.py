#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""What the README promises a newcomer, kept true as the tree changes: its
first 40 lines give the two commands, every Debian package scripts/deps.sh
installs is named in its "What it needs", every file it links to is there, and the lines of
make help fit 80 columns.

usage: check_docs.py REPO
"""
import os
import re
import subprocess
import sys


def deps_packages(repo):
    """The packages of the pkgs+=(...) lists of scripts/deps.sh."""
    text = open(os.path.join(repo, "scripts", "deps.sh")).read()
    names = []
    for m in re.finditer(r"pkgs\+=\(([^)]*)\)", text):
        names += m.group(1).split()
    return sorted(set(n for n in names if re.fullmatch(r"[a-z0-9][a-z0-9.+-]*", n)))


def main():
    repo = os.path.abspath(sys.argv[1])
    problems = []
    readme = open(os.path.join(repo, "README.md")).read()
    lines = readme.splitlines()
    for command in ("make demo", "make test"):
        if not any(re.match(r"\s*%s\b" % command, line) for line in lines[:40]):
            problems.append("README.md: the first 40 lines do not give `%s`" % command)
    needs = re.search(r"^## What it needs\n(.*?)(?=^## |\Z)", readme, re.M | re.S)
    words = set(re.findall(r"[a-z0-9][a-z0-9.+-]*", needs.group(1).lower())) if needs else set()
    missing = [p for p in deps_packages(repo) if p not in words]
    if missing:
        problems.append("README.md's What it needs does not name the packages of scripts/deps.sh: %s"
                        % " ".join(missing))
    for target in re.findall(r"\]\(([^)#\s]+)(?:#[^)]*)?\)", readme):
        if "://" not in target and not os.path.exists(os.path.join(repo, target)):
            problems.append("README.md links to %s, which is not there" % target)
    r = subprocess.run(["make", "-s", "-C", repo, "help"], capture_output=True, text=True)
    if r.returncode != 0:
        problems.append("make help: exit code %d: %s" % (r.returncode, r.stderr.strip()))
    for line in r.stdout.splitlines():
        if len(line) > 80:
            problems.append("make help: a line of %d columns: %s" % (len(line), line))
    for p in problems:
        print("PROBLEM:", p)
    print("docs", "FAILED" if problems else "PASSED")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
