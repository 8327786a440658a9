#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The terminal ORDEX's command line and terminal size, in tmux.

- A terminal smaller than 80 x 25: a note says the size ORDEX needs and the
  size it has, and ORDEX waits; when the pane grows to 80 x 25 its first
  question shows. Ctrl-C while it waits ends it (exit code 255) with the
  terminal put back and a message that names the size.
- A list file given on the command line (any case of its name) opens at
  once: the list screen shows its clips. A path is never a switch: a folder
  or list that does not exist is named as missing (exit code 2), not taken
  for ORDEX's own options; /T stays a switch.
- A list whose name is not a clip name (four characters) is refused before
  anything is shown.

usage: test_term_startup.py --ordex ordex-term --samples DIR
  --samples  a folder with DEMO.LST and its clips (build/share/pixor-ordex)
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time


class Tmux:
    """A private tmux server with one pane of the given size."""

    def __init__(self, folder, cols, rows):
        self.sock = "ordex-startup-%d-%d" % (os.getpid(), int(time.time() * 1000) % 100000)
        self.conf = os.path.join(folder, "tmux.conf")
        with open(self.conf, "w") as f:
            f.write("set -g status off\nset -g remain-on-exit on\nset -g escape-time 0\n"
                    "set -g default-size %dx%d\nset -g history-limit 0\n"
                    % (cols, rows))
        self.cols, self.rows = cols, rows
        self.env = dict(os.environ, LC_ALL="C.UTF-8", TERM="xterm-256color")
        self.env.pop("TMUX", None)

    def run(self, *args, check=True):
        r = subprocess.run(["tmux", "-u", "-L", self.sock, "-f", self.conf] + list(args),
                           env=self.env, capture_output=True, timeout=20)
        if check and r.returncode != 0:
            raise RuntimeError("tmux %s: %s" % (" ".join(args), r.stderr.decode(errors="replace")))
        return r.stdout.decode("utf-8", errors="replace")

    def start(self, command):
        self.run("new-session", "-d", "-s", "t", "-x", str(self.cols), "-y", str(self.rows), command)

    def resize(self, cols, rows):
        self.run("resize-window", "-t", "t", "-x", str(cols), "-y", str(rows))

    def text(self):
        return self.run("capture-pane", "-p", "-t", "t")

    def send(self, *keys):
        self.run("send-keys", "-t", "t", *keys)

    def wait_text(self, what, timeout=10):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            t = self.text()
            if all(w in t for w in what):
                return t
            time.sleep(0.1)
        return None

    def close(self):
        self.run("kill-server", check=False)


def start(tmux, base, ordex, args):
    """Runs ORDEX in the pane with ARGS; its stderr and exit code go to files."""
    script = os.path.join(base, "run.sh")
    quoted = " ".join("'%s'" % a for a in args)
    with open(script, "w") as f:
        # stty.after appears whole (renamed), after rc.txt
        f.write("stty -g > '%s/stty.before'\n'%s' %s 2> '%s/stderr.txt'\necho $? > '%s/rc.txt'\n"
                "stty -g > '%s/stty.part'\nmv '%s/stty.part' '%s/stty.after'\nsleep 60\n"
                % (base, ordex, quoted, base, base, base, base, base))
    tmux.start("sh '%s'" % script)


def wait_rc(base, timeout=10):
    path = os.path.join(base, "stty.after")
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if os.path.exists(path):
            with open(os.path.join(base, "rc.txt")) as f:
                return int(f.read())
        time.sleep(0.1)
    return None


def read(path):
    with open(path) as f:
        return f.read()


def small_terminal(args, tmp, problems):
    for case, end in (("grows", "grow"), ("ctrl-c", "ctrl-c")):
        base = os.path.join(tmp, "small-" + case)
        os.makedirs(base)
        tmux = Tmux(base, 60, 20)
        try:
            start(tmux, base, args.ordex, ["/T", base])
            note = tmux.wait_text(["80 x 25", "60 x 20"])
            if note is None:
                problems.append("small terminal (%s): no note of the size needed; the pane shows:\n%s"
                                % (case, tmux.text()))
                continue
            if "Four letter name" in note:
                problems.append("small terminal (%s): ORDEX's question shows in a 60 x 20 pane" % case)
            if end == "grow":
                tmux.resize(80, 25)
                if tmux.wait_text(["Four letter name for the clip list?"]) is None:
                    problems.append("small terminal: ORDEX's question does not show at 80 x 25:\n%s"
                                    % tmux.text())
                tmux.send("C-c")
                rc = wait_rc(base)
                if rc != 255:
                    problems.append("small terminal: Ctrl-C at the question: exit code %s, not 255" % rc)
            else:
                tmux.send("C-c")
                rc = wait_rc(base)
                if rc != 255:
                    problems.append("small terminal: Ctrl-C while waiting: exit code %s, not 255" % rc)
                elif "80 x 25" not in read(os.path.join(base, "stderr.txt")):
                    problems.append("small terminal: Ctrl-C while waiting: the message does not name the "
                                    "size: %r" % read(os.path.join(base, "stderr.txt")))
            if rc is not None and read(os.path.join(base, "stty.before")) != read(os.path.join(base, "stty.after")):
                problems.append("small terminal (%s): the terminal settings are not put back: %r after, %r before"
                                % (case, read(os.path.join(base, "stty.after")),
                                   read(os.path.join(base, "stty.before"))))
        finally:
            tmux.close()


def list_argument(args, tmp, problems):
    # (folder name, list name as given): the host name in any case
    for folder, given in (("SAMPLES", "DEMO.LST"), ("clips", "demo.lst")):
        base = os.path.join(tmp, "list-" + folder)
        os.makedirs(base)
        shutil.copytree(args.samples, os.path.join(base, folder))
        if given != "DEMO.LST":
            os.rename(os.path.join(base, folder, "DEMO.LST"), os.path.join(base, folder, given))
        before = read(os.path.join(base, folder, given))
        tmux = Tmux(base, 80, 25)
        try:
            start(tmux, base, args.ordex, [os.path.join(base, folder, given)])
            screen = tmux.wait_text(["DEMO.LST", "DEMO1.GRA", "DEMO6.GRA"])
            if screen is None:
                problems.append("%s/%s: the list screen does not show; the pane shows:\n%s"
                                % (folder, given, tmux.text()))
                continue
            tmux.send("q")
            rc = wait_rc(base)
            if rc != 0:
                problems.append("%s/%s: Q: exit code %s, not 0 (stderr %r)"
                                % (folder, given, rc, read(os.path.join(base, "stderr.txt"))))
            if read(os.path.join(base, folder, given)) != before:
                problems.append("%s/%s: the list changed" % (folder, given))
        finally:
            tmux.close()


def refused_arguments(args, tmp, problems):
    odd = os.path.join(tmp, "odd")
    os.makedirs(odd)
    for name in ("LONGNAME.LST", "ABC.LST"):
        shutil.copy(os.path.join(args.samples, "DEMO.LST"), os.path.join(odd, name))
    cases = [  # arguments, what stderr must say
        (["/nonexistent/dir"], "no such folder: /nonexistent/dir"),
        (["/nonexistent"], "no such folder: /nonexistent"),
        (["/T", os.path.join(tmp, "missing", "DEMO.LST")], "no such list: " + os.path.join(tmp, "missing", "DEMO.LST")),
        ([os.path.join(odd, "LONGNAME.LST")], "four characters"),
        ([os.path.join(odd, "ABC.LST")], "four characters"),
    ]
    for argv, want in cases:
        r = subprocess.run([args.ordex] + argv, capture_output=True, text=True, stdin=subprocess.DEVNULL, timeout=10)
        if r.returncode != 2 or want not in r.stderr or "Usage: ORDEX" in r.stdout + r.stderr:
            problems.append("ordex-term %s: exit code %d, stderr %r, stdout %r; wanted exit code 2 and %r"
                            % (" ".join(argv), r.returncode, r.stderr, r.stdout[:200], want))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--ordex", required=True)
    ap.add_argument("--samples", required=True)
    args = ap.parse_args()
    args.ordex = os.path.abspath(args.ordex)
    problems = []
    tmp = tempfile.mkdtemp(prefix="test_term_startup-")
    try:
        refused_arguments(args, tmp, problems)
        small_terminal(args, tmp, problems)
        list_argument(args, tmp, problems)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    for p in problems:
        print("PROBLEM: " + p)
    print("test_term_startup %s" % ("FAILED" if problems else "passed"))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
