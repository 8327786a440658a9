#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""clang-tidy with the checks of .clang-tidy over every source of the host
build (its compile_commands.json), the headers of the tree with them; then
the checks shown holding: each snippet of FAULTS must be reported by its
check (a check dropped from the config fails here).

A source's result is kept in BUILD/tidy, under a hash of its preprocessed
text, the command and the config, so a run after a small change looks again
at the sources that change touches only.

usage: check_tidy.py REPO BUILD --clang-tidy PROGRAM [--jobs N]
"""
import argparse
import hashlib
import json
import os
import shlex
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

# (check, a function that has the fault)
FAULTS = [
    ("bugprone-integer-division", "double half(int n) { return n / 2; }"),
    ("bugprone-suspicious-memset-usage", "#include <string.h>\nvoid clear(char* p) { memset(p, 0x100, 4); }"),
    ("bugprone-too-small-loop-variable",
     "void fill(char* p, int n) { for (unsigned char i = 0; i < n; ++i) p[i] = 0; }"),
    ("bugprone-misplaced-widening-cast", "long area(int w, int h) { return (long)(w * h); }"),
    ("bugprone-sizeof-expression", "struct S { int a[8]; };\nint size(S* s) { return sizeof(s); }"),
    ("misc-redundant-expression", "bool same(int a, int b) { return a == b || a == b; }"),
    ("clang-analyzer-core.NullDereference", "int first(int* p) { if (p) return 0; return *p; }"),
    ("clang-analyzer-deadcode.DeadStores", "int twice(int a) { int b = a * 2; b = a; return b; }"),
    ("bugprone-string-literal-with-embedded-nul", "#include <string>\nstd::string header() { return \"\\x28\\x00\"; }"),
]


def command_of(entry):
    return entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])


def preprocessed(entry):
    """The source's text after the preprocessor, as its command has it."""
    args = command_of(entry)
    out = [args[0]]
    skip = False
    for a in args[1:]:
        if skip:
            skip = False
        elif a == "-o":
            skip = True
        elif a != "-c":
            out.append(a)
    r = subprocess.run(out + ["-E", "-o", "-"], cwd=entry["directory"], capture_output=True)
    return r.stdout if r.returncode == 0 else None


def tidy(tidy_bin, build, config, cache, entry):
    """(source, exit code, what clang-tidy said)."""
    src = entry["file"]
    text = preprocessed(entry)
    key = None
    if text is not None:
        h = hashlib.sha256(text)
        h.update(config)
        h.update(" ".join(command_of(entry)).encode())
        key = os.path.join(cache, h.hexdigest())
        if os.path.exists(key):
            return src, 0, ""
    r = subprocess.run([tidy_bin, "-p", build, "--quiet", src], capture_output=True, text=True)
    said = "\n".join(line for line in (r.stdout + r.stderr).splitlines()
                     if not line.endswith(("warnings generated.", "warning generated.")))
    if r.returncode == 0 and key:
        with open(key, "w"):
            pass
    return src, r.returncode, said


def check_faults(tidy_bin, repo, jobs):
    """The FAULTS that clang-tidy does not report: [(check, what it said)]."""
    config = os.path.join(repo, ".clang-tidy")

    def one(fault):
        check, code = fault
        with tempfile.TemporaryDirectory(prefix="tidy-") as tmp:
            src = os.path.join(tmp, "fault.cpp")
            with open(src, "w") as f:
                f.write(code + "\n")
            r = subprocess.run([tidy_bin, "--config-file", config, "--quiet", src, "--", "-std=gnu++17"],
                               capture_output=True, text=True)
        return check, "[" + check in r.stdout, r.stdout.strip()

    with ThreadPoolExecutor(jobs) as ex:
        return list(ex.map(one, FAULTS))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("repo")
    ap.add_argument("build")
    ap.add_argument("--clang-tidy", default="clang-tidy")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    args = ap.parse_args()
    repo, build = os.path.abspath(args.repo), os.path.abspath(args.build)
    with open(os.path.join(build, "compile_commands.json")) as f:
        entries = json.load(f)
    # one entry a source (a source built for two targets has the same checks)
    seen = {}
    for e in entries:
        if os.path.abspath(e["file"]).startswith(repo + os.sep):
            seen.setdefault(e["file"], e)
    with open(os.path.join(repo, ".clang-tidy"), "rb") as f:
        config = f.read()
    cache = os.path.join(build, "tidy")
    os.makedirs(cache, exist_ok=True)
    problems = []
    with ThreadPoolExecutor(args.jobs) as ex:
        for src, rc, said in ex.map(lambda e: tidy(args.clang_tidy, build, config, cache, e), seen.values()):
            if rc != 0 or said:
                problems.append("%s:\n    %s" % (os.path.relpath(src, repo), said.replace("\n", "\n    ")
                                                 or "clang-tidy ended with exit code %d" % rc))
    print("clang-tidy: %d sources" % len(seen))
    for check, reported, said in check_faults(args.clang_tidy, repo, args.jobs):
        if reported:
            print("reported:", check)
        else:
            problems.append("%s does not report its fault: %s" % (check, said or "nothing said"))
    for p in problems:
        print("PROBLEM:", p)
    print("tidy", "FAILED" if problems else "PASSED")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
