#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs the tests of a build folder with ctest and prints what a person
reads: progress while they run (one updated line on a terminal, a line
every tenth of the tests and one for each failure otherwise), then the
counts per label and every failed test with its output. ctest's own output
goes to BUILD/Testing/run_tests.log. Exit code 1 when a test fails, is not
run or none was found.

usage: run_tests.py BUILD_DIR [--jobs N] [--title TITLE] [-- CTEST_SELECTION...]
  CTEST_SELECTION   passed on to ctest, e.g. -L e2e or -LE 'dos|e2e'
A test without a label counts as "host" (the host unit tests).
"""
import argparse
import json
import os
import re
import select
import subprocess
import sys
import time
import xml.etree.ElementTree as ET

START = re.compile(r"^\s*Start\s+\d+: (.+?)\s*$")
# the name may hold blanks and dots; the padding after it is the last run of dots
RESULT = re.compile(r"^\s*(\d+)/(\d+) Test\s+#\d+: (.*) \.{3,}\s*(.*?)\s+([\d.]+) sec\s*$")
MAX_OUTPUT_LINES = 150
QUIET_SECS = 30  # without a terminal: a line at least this often, naming what runs


def labels_of(build, selection):
    r = subprocess.run(["ctest", "--show-only=json-v1"] + selection, cwd=build,
                       capture_output=True, text=True, check=True)
    found = {}
    for t in json.loads(r.stdout)["tests"]:
        labels = [p["value"] for p in t.get("properties", []) if p["name"] == "LABELS"]
        found[t["name"]] = labels[0][0] if labels and labels[0] else "host"
    return found


def outputs_of(junit):
    """Test name -> the output ctest kept of it."""
    try:
        root = ET.parse(junit).getroot()
    except (OSError, ET.ParseError):
        return {}
    return {c.get("name"): "".join(o.text or "" for o in c.iter("system-out")) for c in root.iter("testcase")}


def kind(status):
    if status == "Passed":
        return "passed"
    if "Skipped" in status or "Disabled" in status:
        return "skipped"
    return "failed"


class Progress:
    def __init__(self, title, total):
        self.title, self.total = title, total
        self.tty = sys.stdout.isatty()
        self.done = self.failed = 0
        self.next_note = 1
        self.t0 = self.printed = time.monotonic()
        self.running = []

    def line(self):
        return "%s: %d/%d tests done, %d failed, %.0f s" % (self.title, self.done, self.total, self.failed,
                                                          time.monotonic() - self.t0)

    def note(self, text):
        print(text)
        self.printed = time.monotonic()

    def started(self, name):
        self.running.append(name)

    def idle(self):
        """Called when ctest has said nothing for a while."""
        if self.tty:
            sys.stdout.write("\r\x1b[K" + self.line())
            sys.stdout.flush()
        elif time.monotonic() - self.printed >= QUIET_SECS:
            self.note("%s; running: %s" % (self.line(), ", ".join(self.running)))
            sys.stdout.flush()

    def result(self, name, status, secs):
        self.done += 1
        if name in self.running:
            self.running.remove(name)
        failed = kind(status) == "failed"
        self.failed += failed
        if self.tty:
            sys.stdout.write("\r\x1b[K")
            if failed:
                print("%s: FAILED %s (%s, %s s)" % (self.title, name, status.strip("*"), secs))
            sys.stdout.write(self.line())
        else:
            if failed:
                self.note("%s: FAILED %s (%s, %s s)" % (self.title, name, status.strip("*"), secs))
            if self.done * 10 >= self.next_note * self.total:
                self.note(self.line())
                while self.done * 10 >= self.next_note * self.total:
                    self.next_note += 1
        sys.stdout.flush()

    def end(self):
        if self.tty:
            sys.stdout.write("\r\x1b[K")
            sys.stdout.flush()


def lines_of(stream, idle, wait=1.0):
    """The lines of STREAM as they come; IDLE() each WAIT seconds without one."""
    fd = stream.fileno()
    pending = b""
    while True:
        ready, _, _ = select.select([fd], [], [], wait)
        if not ready:
            idle()
            continue
        data = os.read(fd, 65536)
        if not data:
            break
        pending += data
        *done, pending = pending.split(b"\n")
        for line in done:
            yield line.decode("utf-8", "replace").rstrip("\r")
    if pending:
        yield pending.decode("utf-8", "replace")


def main():
    argv = sys.argv[1:]
    selection = argv[argv.index("--") + 1:] if "--" in argv else []
    argv = argv[:argv.index("--")] if "--" in argv else argv
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("build")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    ap.add_argument("--title", default="test")
    args = ap.parse_args(argv)
    build = os.path.abspath(args.build)
    title = args.title

    try:
        labels = labels_of(build, selection)
    except (subprocess.CalledProcessError, ValueError, KeyError) as e:
        print("%s: ctest cannot list the tests of %s: %s" % (title, build, e), file=sys.stderr)
        return 1
    if not labels:
        print("%s: no tests in %s" % (title, build), file=sys.stderr)
        return 1
    testing = os.path.join(build, "Testing")
    os.makedirs(testing, exist_ok=True)
    logname = os.path.join(testing, "run_tests.log")
    junit = os.path.join(testing, "run_tests.xml")
    if os.path.exists(junit):
        os.remove(junit)

    print("%s: %d tests in %s, %d at a time" % (title, len(labels), build, args.jobs))
    progress = Progress(title, len(labels))
    results = {}
    t0 = time.monotonic()
    with open(logname, "w") as log:
        p = subprocess.Popen(["ctest", "-j", str(args.jobs), "--output-junit", junit] + selection, cwd=build,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        for line in lines_of(p.stdout, progress.idle):
            log.write(line + "\n")
            m = RESULT.match(line)
            if m:
                name, status, secs = m.group(3), m.group(4), m.group(5)
                results[name] = (status, float(secs))
                progress.result(name, status, secs)
            elif START.match(line):
                progress.started(START.match(line).group(1))
        rc = p.wait()
    progress.end()
    wall = time.monotonic() - t0

    outputs = outputs_of(junit)
    counts = {}
    failures = []
    for name, label in labels.items():
        status, secs = results.get(name, ("Not Run", 0.0))
        c = counts.setdefault(label, {"passed": 0, "failed": 0, "skipped": 0, "secs": 0.0})
        c[kind(status)] += 1
        c["secs"] += secs
        if kind(status) == "failed":
            failures.append((name, status, secs))

    for name, status, secs in failures:
        text = outputs.get(name, "").rstrip("\n").split("\n")
        print("---- %s: %s after %.1f s; its output%s:" % (name, status.strip("*"), secs,
              "" if len(text) <= MAX_OUTPUT_LINES else " (the last %d lines)" % MAX_OUTPUT_LINES))
        print("\n".join("  " + line for line in text[-MAX_OUTPUT_LINES:]))
    print("%s: %-8s %6s %6s %7s %9s" % (title, "label", "passed", "failed", "skipped", "test time"))
    for label in sorted(counts):
        c = counts[label]
        print("%s: %-8s %6d %6d %7d %8.0fs" % (title, label, c["passed"], c["failed"], c["skipped"], c["secs"]))
    total = {k: sum(c[k] for c in counts.values()) for k in ("passed", "failed", "skipped")}
    verdict = "FAILED" if failures or rc != 0 else "passed"
    print("%s: %s: %d passed, %d failed, %d skipped of %d in %.0f s (ctest's output: %s)"
          % (title, verdict, total["passed"], total["failed"], total["skipped"], len(labels), wall, logname))
    if failures:
        print("%s: failed: %s" % (title, ", ".join(n for n, _, _ in failures)))
    elif rc != 0:
        print("%s: ctest ended with exit code %d" % (title, rc))
    return 1 if verdict == "FAILED" else 0


if __name__ == "__main__":
    sys.exit(main())
