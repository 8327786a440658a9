#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The JavaScript of the tree clean by the linter (eslint.config.js, eslint
from node_modules, pinned in package-lock.json); then the rules shown
holding: each snippet of FAULTS, linted as the file it names, must be
reported by its rule (a rule left out of the config, or a file given the
wrong globals, fails here).

usage: check_eslint.py REPO --node NODE
"""
import argparse
import json
import os
import subprocess
import sys

# (linted as, code, the rule that must report it)
FAULTS = [
    ("web/page.js", "'use strict';\nconst shown = 1;\n", "no-unused-vars"),
    ("web/page.js", "'use strict';\nprocess.exit(1);\n", "no-undef"),          # Node's, not the page's
    ("web/clips.js", "'use strict';\nClipz.parseList('');\n", "no-undef"),
    ("e2e/emu.js", "'use strict';\ndocument.title = '';\n", "no-undef"),       # the page's, not Node's
    ("web/test/test_page.js", "'use strict';\nfunction f() {\n  return 1;\n  f();\n}\nf();\n", "no-unreachable"),
    ("web/zip.js", "'use strict';\nconst o = {a: 1, a: 2};\nmodule.exports = o;\n", "no-dupe-keys"),
    ("bench/web_page.js", "'use strict';\nlet x = 1;\nif (x = 2) x++;\n", "no-cond-assign"),
    ("web/page.js", "'use strict';\nswitch (location.hash) {\ncase '#a':\n  alert(1);\ncase '#b':\n  alert(2);\n}\n",
     "no-fallthrough"),
]


def eslint(node, repo, args, stdin=None):
    cli = os.path.join(repo, "node_modules", "eslint", "bin", "eslint.js")
    r = subprocess.run([node, cli, "--max-warnings", "0", "--format", "json"] + args, cwd=repo, input=stdin,
                       capture_output=True, text=True)
    try:
        return r.returncode, json.loads(r.stdout)
    except ValueError:
        return r.returncode, r.stderr.strip() or r.stdout.strip()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("repo")
    ap.add_argument("--node", default="node")
    args = ap.parse_args()
    problems = []

    rc, out = eslint(args.node, args.repo, ["."])
    if isinstance(out, str):
        problems.append("eslint did not run: %s" % out)
    else:
        for f in out:
            for m in f["messages"]:
                problems.append("%s:%s:%s: %s (%s)" % (os.path.relpath(f["filePath"], args.repo), m.get("line"),
                                                       m.get("column"), m["message"], m.get("ruleId")))
        if rc != 0 and not problems:
            problems.append("eslint ended with exit code %d and no message" % rc)
        print("eslint: %d files" % len(out))

    for name, code, rule in FAULTS:
        _, out = eslint(args.node, args.repo, ["--stdin", "--stdin-filename", name], code)
        rules = [] if isinstance(out, str) else [m.get("ruleId") for f in out for m in f["messages"]]
        if rule not in rules:
            problems.append("%s in %s is not reported (got %s): %r" % (rule, name, rules or out, code))
        else:
            print("reported: %s in %s" % (rule, name))

    for p in problems:
        print("PROBLEM:", p)
    print("eslint", "FAILED" if problems else "PASSED")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
