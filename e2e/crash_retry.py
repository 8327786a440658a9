#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs a DOSBox-X test and, when it failed because the emulator itself
crashed (the wasm build now and then dies of a RuntimeError in its first
seconds on a loaded machine; jsdos.py then writes CRASH_MARK to standard
error), runs it again, up to ATTEMPTS runs in all. Any other failure is the
test's result.

usage: crash_retry.py COMMAND [ARGS...]
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from jsdos import CRASH_MARK  # noqa: E402


def run(cmd):
    p = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, errors="replace")
    sys.stdout.write(p.stdout)
    sys.stdout.flush()
    return p.returncode, CRASH_MARK in p.stdout


ATTEMPTS = 3


def main():
    cmd = sys.argv[1:]
    for attempt in range(1, ATTEMPTS + 1):
        code, crashed = run(cmd)
        if code == 0 or not crashed or attempt == ATTEMPTS:
            return code
        print("crash_retry: the emulator crashed during the test (above); run %d of %d follows"
              % (attempt + 1, ATTEMPTS))
    return code


if __name__ == "__main__":
    sys.exit(main())
