#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""web/serve.py on a port something else holds (make web-serve twice): one
line that names the port, no traceback, exit code 1, and nothing that says
it serves.

usage: test_serve.py
"""
import os
import shutil
import socket
import subprocess
import sys
import tempfile

SERVE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "serve.py")


def main():
    page = tempfile.mkdtemp(prefix="test_serve-")
    with open(os.path.join(page, "index.html"), "w") as f:
        f.write("<p>page</p>\n")
    problems = []
    with socket.socket() as held:
        held.bind(("127.0.0.1", 0))
        held.listen(1)
        port = held.getsockname()[1]
        try:
            r = subprocess.run([sys.executable, SERVE, page, "--port", str(port)], capture_output=True,
                               text=True, timeout=30)
        finally:
            shutil.rmtree(page, ignore_errors=True)
    lines = (r.stdout + r.stderr).splitlines()
    if r.returncode != 1:
        problems.append("exit code %d, not 1" % r.returncode)
    if len(lines) != 1 or "port %d" % port not in lines[0] or "in use" not in lines[0]:
        problems.append("the output is not one line naming port %d in use: %r" % (port, lines))
    if "Traceback" in r.stderr or "serving" in r.stdout:
        problems.append("a traceback or a serving line: %r" % (r.stdout + r.stderr))
    for p in problems:
        print("FAIL: " + p)
    if not problems:
        print("serve: a port in use gives: " + lines[0])
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
