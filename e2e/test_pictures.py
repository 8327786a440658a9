#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The pictures in docs/ are what `make pictures` makes of the programs as
they are: scripts/pictures.sh is run into a fresh folder (the page's picture
taken from the screenshot the page's test has just made) and each of its
pictures is compared with the committed one, pixel for pixel, leaving out
only what changes from run to run:

- web-page.png: the time in "C: kept in this browser (TIME)." (CLOCK below);
- a text screen: the blinking cursor, the lowest four pixel rows of one
  character cell, on in one picture and off in the other;
- web-page.png: a level or two of a channel at the rounded corners, which
  the browser's anti-aliasing draws a shade apart from run to run (a pixel
  of the page counts as differing when a channel is more than SHADE apart).

A picture that differs is named with the count and the box of its differing
pixels; `make pictures` takes them again.

usage: test_pictures.py --repo REPO --build BUILD --web-shot PAGE.PNG [--docs DIR]
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from textscreen import CELL_H, CELL_W, CURSOR_ROWS  # noqa: E402

PICTURES = ["pixor-dialog.png", "pixor-crosshair.png", "pixor-crosshair-zoom.png", "ordex-list.png",
            "ordex-view.png", "sheet.png", "web-page.png"]
TEXT_SCREENS = {"pixor-dialog.png", "ordex-list.png"}
# x, y, width, height in web-page.png: the time of the drive's last save,
# from its "(" to the end of the line
CLOCK = {"web-page.png": (975, 350, 200, 26)}
SHADE = {"web-page.png": 8}


def pixels(path):
    """(width, height, RGB bytes) of a PNG, read with ImageMagick."""
    size = subprocess.run(["identify", "-format", "%w %h", path], capture_output=True, text=True, check=True)
    w, h = map(int, size.stdout.split())
    rgb = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
    return w, h, rgb


def differing(a, b, w, shade=0):
    """The (x, y) of every pixel that differs, by more than SHADE in a channel."""
    if a == b:
        return []
    out = []
    for i in range(0, len(a), 3):
        if a[i:i + 3] != b[i:i + 3] and max(abs(a[i + k] - b[i + k]) for k in range(3)) > shade:
            out.append(((i // 3) % w, (i // 3) // w))
    return out


def left_out(name, diff):
    """The differences that must change from run to run taken away."""
    if name in CLOCK:
        x0, y0, cw, ch = CLOCK[name]
        diff = [(x, y) for x, y in diff if not (x0 <= x < x0 + cw and y0 <= y < y0 + ch)]
    if name in TEXT_SCREENS and diff:
        cells = {(x // CELL_W, y // CELL_H) for x, y in diff}
        if len(cells) == 1 and all(y % CELL_H in CURSOR_ROWS for _, y in diff):
            diff = []
    return diff


def check(name, committed, made):
    """What is wrong with the committed picture, or None."""
    if not os.path.exists(committed):
        return "%s: not in docs/" % name
    wa, ha, a = pixels(committed)
    wb, hb, b = pixels(made)
    if (wa, ha) != (wb, hb):
        return "%s: %d x %d, make pictures makes %d x %d" % (name, wa, ha, wb, hb)
    diff = left_out(name, differing(a, b, wa, SHADE.get(name, 0)))
    if not diff:
        return None
    xs, ys = [x for x, _ in diff], [y for _, y in diff]
    return "%s: %d pixels differ from what make pictures makes, within %d x %d at %d, %d" % (
        name, len(diff), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1, min(xs), min(ys))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--repo", required=True)
    ap.add_argument("--build", required=True)
    ap.add_argument("--web-shot", required=True, help="the page's screenshot made by web.page")
    ap.add_argument("--docs", default=None, help="the committed pictures (default REPO/docs)")
    args = ap.parse_args()
    docs = args.docs or os.path.join(args.repo, "docs")
    if not os.path.exists(args.web_shot):
        print("FAIL: %s is missing: the page's test did not make it" % args.web_shot)
        return 1
    made = tempfile.mkdtemp(prefix="test_pictures-")
    try:
        env = dict(os.environ, PICTURES_WEB_SHOT=os.path.abspath(args.web_shot))
        r = subprocess.run(["bash", os.path.join(args.repo, "scripts", "pictures.sh"), args.build, made],
                           env=env, capture_output=True, text=True)
        print(r.stdout + r.stderr, end="")
        if r.returncode != 0:
            print("FAIL: scripts/pictures.sh ended with exit code %d" % r.returncode)
            return 1
        problems = [p for p in (check(n, os.path.join(docs, n), os.path.join(made, n)) for n in PICTURES) if p]
        problems += ["%s: made by make pictures but not checked here" % n
                     for n in sorted(os.listdir(made)) if n.endswith(".png") and n not in PICTURES]
    finally:
        shutil.rmtree(made, ignore_errors=True)
    for p in problems:
        print("FAIL: " + p)
    if problems:
        print("FAIL: the pictures in %s are not the programs as they are: make pictures retakes them" % docs)
        return 1
    print("pictures: the %d pictures in %s are what make pictures makes" % (len(PICTURES), docs))
    return 0


if __name__ == "__main__":
    sys.exit(main())
