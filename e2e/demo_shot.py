#!/usr/bin/env python3
"""The demo without a display: DOSBox under Xvfb, SHOW9's scene and the DOS
prompt after it saved as screenshots.

usage: demo_shot.py DOSDIR OUTDIR COMMAND...
"""
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from dosbox import DOSBox, DOSBoxError  # noqa: E402


def main():
    dos, out, commands = sys.argv[1], sys.argv[2], sys.argv[3:]
    os.makedirs(out, exist_ok=True)
    try:
        with DOSBox(dos, commands, artifacts=os.path.join(out, "failed")) as box:
            box.wait_until(lambda: len(box.frame_colours()) == 16, 20, "SHOW9's scene")
            box.wait_frame_stable()
            shutil.copy(box.screenshot("show9.png"), os.path.join(out, "show9.png"))
            box.key("Return")
            box.wait_until(lambda: len(box.frame_colours()) < 16, 20, "the DOS prompt")
            box.wait_frame_stable()
            shutil.copy(box.screenshot("prompt.png"), os.path.join(out, "prompt.png"))
    except DOSBoxError as e:
        print("demo: %s" % e, file=sys.stderr)
        return 1
    print("demo: %s and %s" % (os.path.join(out, "show9.png"), os.path.join(out, "prompt.png")))
    return 0


if __name__ == "__main__":
    sys.exit(main())
