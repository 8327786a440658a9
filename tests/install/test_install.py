#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""make install and make uninstall (scripts/install.sh) into a temporary
DESTDIR with a PREFIX of its own, and the installed files at work.

Installed under DESTDIR/PREFIX: bin/clipkit and bin/ordex-term,
share/man/man1/clipkit.1 and ordex-term.1, and share/pixor-ordex with the
three DOS programs, README.TXT and the sample list with its clips (the
files of the distribution disk). Nothing is written outside DESTDIR.
The installed tools answer --help and --version (the version of
common/version.h) with exit code 0, keep no path into the build tree,
convert a sample clip to a PNG and back to the same bytes and find the
sample list consistent; man -l reads both manual pages without a warning.
Uninstall leaves no file and no folder of its own, nor one install made;
a folder that was there before stays.

usage: test_install.py --repo REPO --build BUILD
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

PREFIX = "/opt/pixor-ordex-test"
TOOLS = ["clipkit", "ordex-term"]
SHARE = "share/pixor-ordex"


def run(cmd, **kw):
    return subprocess.run(cmd, capture_output=True, text=True, **kw)


def files_under(root):
    found = []
    for d, _, names in os.walk(root):
        found += [os.path.relpath(os.path.join(d, n), root) for n in names]
    return sorted(found)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--repo", required=True)
    ap.add_argument("--build", required=True)
    args = ap.parse_args()
    problems = []

    def want(cond, what):
        if not cond:
            problems.append(what)
        return cond

    version = re.search(r'#define PROGRAMVERSION "([^"]+)"',
                        open(os.path.join(args.repo, "common", "version.h")).read()).group(1)
    script = os.path.join(args.repo, "scripts", "install.sh")
    with tempfile.TemporaryDirectory(prefix="test_install-") as tmp:
        dest = os.path.join(tmp, "dest")
        root = dest + PREFIX
        env = dict(os.environ, DESTDIR=dest)
        r = run(["bash", script, args.build, PREFIX], env=env)
        if not want(r.returncode == 0, "install: exit code %d: %s" % (r.returncode, r.stdout + r.stderr)):
            return report(problems)
        outside = [f for f in files_under(dest) if not f.startswith(PREFIX[1:] + "/")]
        want(outside == [], "install wrote outside PREFIX: %s" % outside)
        want(not os.path.exists(PREFIX), "install wrote %s itself, outside DESTDIR" % PREFIX)

        installed = files_under(root)
        dist = sorted(["PIXOR.COM", "ORDEX.COM", "SHOW9.COM", "README.TXT", "DEMO.LST"]
                      + [n for n in os.listdir(os.path.join(root, SHARE)) if re.fullmatch(r"DEMO\d+\.GRA", n)]
                      if os.path.isdir(os.path.join(root, SHARE)) else [])
        expected = sorted(["bin/" + t for t in TOOLS] + ["share/man/man1/%s.1" % t for t in TOOLS]
                          + [SHARE + "/" + n for n in dist] + [SHARE + "/.folders-made"])
        want(installed == expected, "installed %s, expected %s" % (installed, expected))
        want(len([n for n in dist if n.endswith(".GRA")]) >= 2, "the sample clips are missing: %s" % dist)
        for name in ("PIXOR.COM", "ORDEX.COM", "SHOW9.COM"):
            path = os.path.join(root, SHARE, name)
            if os.path.exists(path):
                want(open(path, "rb").read() == open(os.path.join(args.build, "dos", name), "rb").read(),
                     "%s differs from the build's" % name)

        for t in TOOLS:
            exe = os.path.join(root, "bin", t)
            if not want(os.access(exe, os.X_OK), "%s is not installed as a program" % t):
                continue
            h = run([exe, "--help"])
            want(h.returncode == 0 and h.stdout.startswith("usage: %s" % t),
                 "%s --help: exit code %d, %r" % (t, h.returncode, h.stdout[:80]))
            v = run([exe, "--version"])
            want(v.returncode == 0 and v.stdout == "%s %s\n" % (t, version),
                 "%s --version: exit code %d, %r (version.h: %s)" % (t, v.returncode, v.stdout, version))
            d = run(["readelf", "-d", exe])
            want(os.path.abspath(args.build) not in d.stdout, "%s keeps a path into the build: %s"
                 % (t, [x for x in d.stdout.splitlines() if "PATH" in x]))
            page = os.path.join(root, "share", "man", "man1", t + ".1")
            if want(os.path.exists(page), "no manual page for %s" % t):
                m = run(["man", "--warnings", "-l", page], env=dict(os.environ, MANWIDTH="80", MAN_KEEP_FORMATTING="",
                                                                    MANPAGER="cat", PAGER="cat"))
                text = re.sub(r".\x08", "", m.stdout)
                want(m.returncode == 0 and m.stderr == "", "man -l %s: exit code %d, %r"
                     % (page, m.returncode, m.stderr))
                for heading in ("NAME", "SYNOPSIS", "DESCRIPTION", "EXIT STATUS"):
                    want(re.search(r"^%s$" % heading, text, re.M), "man -l %s: no %s section" % (page, heading))
                want(re.search(r"^\s+%s\s+-\s+" % re.escape(t), text, re.M), "man -l %s: the NAME line does not "
                     "name %s: %r" % (page, t, text[:200]))
                want(version in text, "man -l %s: the version %s is not in the page" % (page, version))

        # a conversion with the installed clipkit, on the installed samples
        clipkit = os.path.join(root, "bin", "clipkit")
        clip = os.path.join(root, SHARE, "DEMO1.GRA")
        if os.path.exists(clipkit) and os.path.exists(clip):
            png, back = os.path.join(tmp, "demo1.png"), os.path.join(tmp, "demo1.gra")
            r1 = run([clipkit, "topng", clip, png])
            r2 = run([clipkit, "frompng", png, back])
            want(r1.returncode == 0 and r2.returncode == 0, "clipkit topng/frompng: %s %s" % (r1.stderr, r2.stderr))
            if os.path.exists(back):
                want(open(back, "rb").read() == open(clip, "rb").read(), "frompng of topng of DEMO1.GRA differs")
            c = run([clipkit, "check", os.path.join(root, SHARE, "DEMO.LST")])
            want(c.returncode == 0, "clipkit check of the installed DEMO.LST: %s" % (c.stdout + c.stderr))

        r = run(["bash", script, "--uninstall", args.build, PREFIX], env=env)
        want(r.returncode == 0, "uninstall: exit code %d: %s" % (r.returncode, r.stdout + r.stderr))
        want(files_under(dest) == [], "left after uninstall: %s" % files_under(dest))
        want(not os.path.exists(os.path.join(root, SHARE)), "uninstall left %s" % SHARE)
        left = [os.path.relpath(d, dest) for d, _, _ in os.walk(dest) if d != dest]
        want(left == [], "uninstall left the folders install made: %s" % left)
        # a folder that was there before install stays, also when empty
        os.makedirs(os.path.join(root, "bin"), exist_ok=True)
        r1 = run(["bash", script, args.build, PREFIX], env=env)
        r2 = run(["bash", script, "--uninstall", args.build, PREFIX], env=env)
        want(r1.returncode == 0 and r2.returncode == 0, "install, uninstall into an existing bin/: %s"
             % (r1.stdout + r1.stderr + r2.stdout + r2.stderr))
        left = sorted(os.path.relpath(d, dest) for d, _, _ in os.walk(dest) if d != dest)
        want(left == ["opt", PREFIX[1:], PREFIX[1:] + "/bin"],
             "uninstall into an existing bin/ left %s, not the folders that were there" % left)
    return report(problems)


def report(problems):
    for p in problems:
        print("PROBLEM: " + p)
    print("test_install %s" % ("FAILED" if problems else "passed"))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
