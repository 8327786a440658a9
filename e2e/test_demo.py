#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""make demo with a display (e2e/demo.sh), with stand-ins for DOSBox and
xdotool on the PATH: the drive C: it mounts and what it keeps.

1. The first run makes the drive: the three programs, SAMPLES\\DEMO.LST with
   its clips, an empty CLIPS\\; DOSBox gets a configuration that mounts it.
2. The user's clips, list and own files are there on the next run, and so is
   a changed sample list; a program that differs from the build's is
   replaced by the build's.
3. make demo-fresh (DEMO_FRESH=1) makes the drive afresh after moving the
   old one aside whole (DRIVE.1, then DRIVE.2), saying so: no file of the
   user's is lost.

usage: test_demo.py --repo REPO --build BUILD
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from dosbox import report  # noqa: E402

FAKE_DOSBOX = """#!/bin/sh
# records the configuration it was given
while [ $# -gt 0 ]; do
  [ "$1" = -conf ] && cp "$2" "$DEMO_TEST_LOG"
  shift
done
"""
FAKE_XDOTOOL = "#!/bin/sh\necho 1024 768\n"


def files_under(root):
    found = []
    for d, dirs, names in os.walk(root):
        found += [os.path.relpath(os.path.join(d, n), root) for n in names]
        found += [os.path.relpath(os.path.join(d, n), root) + "/" for n in dirs]
    return sorted(found)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--repo", required=True)
    ap.add_argument("--build", required=True)
    args = ap.parse_args()
    problems = []
    tmp = tempfile.mkdtemp(prefix="test_demo-")
    bin_dir = os.path.join(tmp, "bin")
    os.makedirs(bin_dir)
    for name, text in (("dosbox", FAKE_DOSBOX), ("xdotool", FAKE_XDOTOOL)):
        with open(os.path.join(bin_dir, name), "w") as f:
            f.write(text)
        os.chmod(os.path.join(bin_dir, name), 0o755)
    demo = os.path.join(tmp, "demo-drive")
    log = os.path.join(tmp, "dosbox.conf")

    def run(step, fresh=False):
        if os.path.exists(log):
            os.remove(log)
        env = dict(os.environ, PATH=bin_dir + os.pathsep + os.environ["PATH"], DISPLAY=":99",
                   BUILD=args.build, DEMO_DRIVE=demo, DEMO_TEST_LOG=log, HEADLESS="")
        if fresh:
            env["DEMO_FRESH"] = "1"
        r = subprocess.run(["bash", os.path.join(args.repo, "e2e", "demo.sh")], env=env,
                           capture_output=True, text=True, timeout=60)
        if r.returncode != 0 or not os.path.exists(log):
            problems.append("%s: exit code %d, DOSBox %s; output %r"
                            % (step, r.returncode, "started" if os.path.exists(log) else "not started",
                               r.stdout + r.stderr))
            return None
        run.output = r.stdout + r.stderr
        m = re.search(r'^mount c "([^"]+)"', open(log).read(), re.M)
        if not m:
            problems.append("%s: the configuration mounts no drive C:" % step)
            return None
        return m.group(1)

    drive = run("first run")
    if drive is None:
        return report(problems)
    made = files_under(drive)
    want = ["CLIPS/", "ORDEX.COM", "PIXOR.COM", "SAMPLES/", "SAMPLES/DEMO.LST", "SHOW9.COM"]
    missing = [f for f in want if f not in made]
    if missing:
        problems.append("first run: the drive lacks %s (has %s)" % (missing, made))
    if [f for f in made if f.startswith("CLIPS/") and f != "CLIPS/"]:
        problems.append("first run: CLIPS is not empty: %s" % made)

    # the user's session
    mine = {"CLIPS/ABCD.LST": b"ABCD1.GRA     10  10    64 a clip\r\n", "CLIPS/ABCD1.GRA": b"\x2c\x00" * 32,
            "MYPROG.COM": b"\xc3", "SAMPLES/DEMO.LST": b"changed by the user\r\n"}
    for name, data in mine.items():
        with open(os.path.join(drive, name), "wb") as f:
            f.write(data)
    with open(os.path.join(drive, "PIXOR.COM"), "wb") as f:
        f.write(b"an older PIXOR")

    again = run("second run")
    if again is not None:
        if again != drive:
            problems.append("second run: another drive C: (%s, was %s)" % (again, drive))
        for name, data in mine.items():
            p = os.path.join(again, name)
            if not os.path.exists(p) or read(p) != data:
                problems.append("second run: the user's %s is gone or changed" % name)
        if read(os.path.join(again, "PIXOR.COM")) != read(os.path.join(args.build, "dos", "PIXOR.COM")):
            problems.append("second run: PIXOR.COM is not the build's")

    if drive != demo:
        problems.append("first run: drive C: is %s, not DEMO_DRIVE %s" % (drive, demo))
    for n in (1, 2):
        fresh = run("make demo-fresh (%d)" % n, fresh=True)
        if fresh is None:
            continue
        aside = "%s.%d" % (demo, n)
        if files_under(fresh) != made:
            problems.append("make demo-fresh: the drive holds %s, the first run made %s"
                            % (files_under(fresh), made))
        if aside not in run.output:
            problems.append("make demo-fresh: it does not say where the old drive went: %r" % run.output)
        for name, data in mine.items():
            p = os.path.join(aside, name)
            if n == 1 and (not os.path.exists(p) or read(p) != data):
                problems.append("make demo-fresh: the user's %s is not kept in %s" % (name, aside))
        if n == 2 and files_under(aside) != made:
            problems.append("make demo-fresh again: %s holds %s" % (aside, files_under(aside)))
    return report("test_demo", tmp, False, problems)


if __name__ == "__main__":
    sys.exit(main())
