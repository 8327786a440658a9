#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""SHOW9.COM in DOSBox (machine=tandy) against the host build of the same code.

1. SHOW9 shows its test scene. The screenshot (the 640 x 400 frame) must equal,
   pixel for pixel, fbtool's rendering of the frame buffer that the host build
   of the same drawing leaves on the virtual machine.
2. fbtool cuts a clip from the host scene with GETPIC (odd X, odd width, not
   at 0, 0); SHOW9 CLIP.GRA must show it exactly as PUTPIC at 0, 0 on a
   cleared screen of the virtual machine draws it.
3. Ctrl-Break while SHOW9 waits ends it with exit code 255, in text mode.
4. SHOW9 refuses a file shorter than its picture, a header that is not a
   picture, a missing file and options (/?, the usage line): exit code 1,
   nothing drawn, text mode kept.

usage: test_show9.py --com SHOW9.COM --fbtool FBTOOL [--artifacts DIR] [--keep]
On failure the screenshots, the expected pictures, the difference pictures
and DOSBox's log are left in DIR.
"""

import argparse
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from dosbox import DOSBox, DOSBoxError, errorlevel_lines, make_drive  # noqa: E402
import mode9  # noqa: E402

# The clip: odd left edge, odd width, away from the corner; it crosses the
# colour bands, the one-line stripes, the checkerboards, the lines and the
# pattern block of the scene.
CLIP = (53, 43, 203, 150)          # X1, Y1, X2, Y2: 151 x 108 pixels


class Failure(Exception):
    pass


def run(cmd, **kw):
    return subprocess.run(cmd, capture_output=True, text=True, **kw)


def fbtool(tool, *args):
    r = run([tool] + [str(a) for a in args])
    if r.returncode != 0:
        raise Failure("fbtool %s failed (%d): %s" % (" ".join(map(str, args)), r.returncode,
                                                     (r.stderr + r.stdout).strip()))


def check_scene(fb):
    """The scene is worth comparing: all 16 colours, the white border."""
    seen = {mode9.fb_pixel(fb, x, y) for y in range(200) for x in range(320)}
    if seen != set(range(16)):
        raise Failure("host scene shows colours %s, not all 16" % sorted(seen))
    for x in range(320):
        for y in (0, 199):
            if mode9.fb_pixel(fb, x, y) != 15:
                raise Failure("host scene: border pixel %d,%d is %d, not 15" % (x, y, mode9.fb_pixel(fb, x, y)))


def check_clip(gra, fb):
    """The clip is the scene's rectangle: header, size, every pixel, and the
    padding nibble of each row = the scene pixel right of the rectangle."""
    x1, y1, x2, y2 = CLIP
    w, h = x2 - x1 + 1, y2 - y1 + 1
    if len(gra) != mode9.gra_size(w, h):
        raise Failure("CLIP.GRA has %d bytes, a %d x %d picture %d" % (len(gra), w, h, mode9.gra_size(w, h)))
    if mode9.gra_header(gra) != (w, h):
        raise Failure("CLIP.GRA header says %s, expected %s" % (mode9.gra_header(gra), (w, h)))
    for y in range(h):
        for x in range(w + (w & 1)):
            got, want = mode9.gra_pixel(gra, x, y), mode9.fb_pixel(fb, x1 + x, y1 + y)
            if got != want:
                raise Failure("CLIP.GRA pixel %d,%d is %d, the scene has %d at %d,%d"
                              % (x, y, got, want, x1 + x, y1 + y))


def check_put(put, gra):
    """PUTPIC at 0, 0 on a cleared screen: the picture there, 0 elsewhere."""
    w, h = mode9.gra_header(gra)
    for y in range(200):
        for x in range(320):
            want = mode9.gra_pixel(gra, x, y) if x < w and y < h else 0
            if mode9.fb_pixel(put, x, y) != want:
                raise Failure("host PUTPIC of CLIP.GRA: pixel %d,%d is %d, expected %d"
                              % (x, y, mode9.fb_pixel(put, x, y), want))


def bad_files(gra):
    """Files SHOW9 must refuse: name -> (bytes, what the message says)."""
    w, h = mode9.gra_header(gra)
    return {
        "SHORT.GRA": (gra[:-1], "is shorter than its picture"),
        "HEADONLY.GRA": (gra[:4], "is shorter than its picture"),
        "HALFHEAD.GRA": (gra[:3], "is shorter than its picture"),
        "WIDE.GRA": (struct.pack("<HH", 1284, 1) + bytes(161), "is not a picture"),
        "TALL.GRA": (struct.pack("<HH", 4, 201) + bytes(201), "is not a picture"),
        "NOROWS.GRA": (struct.pack("<HH", 4 * w, 0) + gra[4:], "is not a picture"),
    }


def check_host_refusals(tool, work, bads):
    """The host build of SHOW9 refuses each bad file with its message."""
    for name, (data, message) in bads.items():
        path = os.path.join(work, name)
        with open(path, "wb") as f:
            f.write(data)
        r = run([tool, "show", path, os.path.join(work, "refused.fb")])
        if r.returncode != 1 or message not in r.stderr:
            raise Failure("host SHOW9 %s: expected exit 1 and %r, got %d:\n%s"
                          % (name, message, r.returncode, r.stderr.strip()))


def expect_frame(box, png, what, art, timeout=15):
    """Waits for the DOSBox frame to equal png; a clear message otherwise."""
    name = os.path.basename(png).replace("expected", "dosbox")
    try:
        box.wait_frame_matches(png, timeout=timeout, name=name)
    except DOSBoxError as e:
        box.mark_failed()
        raise Failure("%s: the DOSBox screen did not equal the host rendering %s within %d s: %s"
                      % (what, os.path.join(art, os.path.basename(png)), timeout, e))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--com", required=True)
    ap.add_argument("--fbtool", required=True)
    ap.add_argument("--artifacts", default=os.path.join(os.getcwd(), "e2e-artifacts", "show9"))
    ap.add_argument("--keep", action="store_true", help="keep the artifacts of a passing run too")
    args = ap.parse_args()
    for path in (args.com, args.fbtool):
        if not os.path.exists(path):
            print("FAIL: missing %s (build it first)" % path)
            return 1

    art = os.path.abspath(args.artifacts)
    shutil.rmtree(art, ignore_errors=True)
    work = tempfile.mkdtemp(prefix="e2e-show9-")
    t0 = time.monotonic()
    ok = False
    try:
        # ---- the expected screens, from the host build ----
        scene_fb = os.path.join(work, "scene.fb")
        fbtool(args.fbtool, "scene", scene_fb)
        fbtool(args.fbtool, "png", scene_fb, os.path.join(work, "scene-expected.png"))
        fb = mode9.read_fb(scene_fb)
        check_scene(fb)

        drive = make_drive([(args.com, "SHOW9.COM")], os.path.join(work, "drive"))
        clip = os.path.join(drive, "CLIP.GRA")
        fbtool(args.fbtool, "gra", scene_fb, *CLIP, clip)
        gra = open(clip, "rb").read()
        check_clip(gra, fb)
        put_fb = os.path.join(work, "clip.fb")
        fbtool(args.fbtool, "put", clip, put_fb)
        check_put(mode9.read_fb(put_fb), gra)
        shown_fb = os.path.join(work, "clip-show9.fb")
        fbtool(args.fbtool, "show", clip, shown_fb)
        if open(shown_fb, "rb").read() != open(put_fb, "rb").read():
            raise Failure("host SHOW9 CLIP.GRA does not show what PUTPIC at 0, 0 draws")
        fbtool(args.fbtool, "png", put_fb, os.path.join(work, "clip-expected.png"))

        bads = bad_files(gra)
        check_host_refusals(args.fbtool, work, bads)
        for name, (data, _) in bads.items():
            with open(os.path.join(drive, name), "wb") as f:
                f.write(data)

        # ---- DOSBox ----
        commands = ["SHOW9"] + errorlevel_lines("EL_SCENE") + [r"echo 1 > STEP1.TXT",
                    "SHOW9 CLIP.GRA"] + errorlevel_lines("EL_CLIP") + [r"echo 2 > STEP2.TXT",
                    "SHOW9"] + errorlevel_lines("EL_BREAK") + [r"echo 3 > STEP3.TXT"]
        refused = list(bads) + ["MISSING.GRA", "/?", "/X", "CLIP.GRA /?"]
        for i, name in enumerate(refused):
            commands += ["SHOW9 %s" % name] + errorlevel_lines("EL_BAD%d" % i)
        commands += [r"echo 3 > DONE.TXT"]

        with DOSBox(drive, commands, artifacts=os.path.join(art, "dosbox"), keep=args.keep) as box:
            expect_frame(box, os.path.join(work, "scene-expected.png"), "SHOW9 scene", art)
            box.key("Return")
            box.wait_file("STEP1.TXT")
            if box.exit_code("EL_SCENE") != 0:
                raise Failure("SHOW9 (scene) ended with exit code %s, not 0" % box.exit_code("EL_SCENE"))

            expect_frame(box, os.path.join(work, "clip-expected.png"), "SHOW9 CLIP.GRA", art)
            box.key("space")
            box.wait_file("STEP2.TXT")
            if box.exit_code("EL_CLIP") != 0:
                raise Failure("SHOW9 CLIP.GRA ended with exit code %s, not 0" % box.exit_code("EL_CLIP"))

            # Ctrl-Break while SHOW9 waits ends it with 255, back in text mode
            # (the grey text screen is checked at the end).
            expect_frame(box, os.path.join(work, "scene-expected.png"), "SHOW9 scene again", art)
            box.key("ctrl+Pause")
            box.wait_file("STEP3.TXT")
            if box.exit_code("EL_BREAK") != 255:
                raise Failure("SHOW9 after Ctrl-Break ended with exit code %s, not 255"
                              % box.exit_code("EL_BREAK"))

            # A refused file must not switch to Mode 9 and wait there.
            box.wait_file("DONE.TXT", timeout=30)
            for i, name in enumerate(refused):
                if box.exit_code("EL_BAD%d" % i) != 1:
                    box.mark_failed()
                    raise Failure("SHOW9 %s ended with exit code %s, not 1"
                                  % (name, box.exit_code("EL_BAD%d" % i)))
            time.sleep(0.3)            # the screen after the exit code's file: no later sign to wait on
            colours = box.frame_colours()
            box.screenshot("refusals.png")
            text = {b"\x00\x00\x00", b"\xaa\xaa\xaa"}
            if not colours <= text:
                box.mark_failed()
                raise Failure("after Ctrl-Break and the refused files the screen is not the grey text screen "
                              "(colours %s); see %s" % (sorted(c.hex() for c in colours),
                                                        os.path.join(art, "dosbox", "refusals.png")))
            box.line("exit")
            box.wait_exit()
        ok = True
        print("PASS: SHOW9 scene and CLIP.GRA %s in DOSBox equal the host rendering; Ctrl-Break "
              "ends it with 255; %d bad files and options refused (%.1f s)"
              % (CLIP, len(refused), time.monotonic() - t0))
        return 0
    except (Failure, DOSBoxError) as e:
        print("FAIL: %s" % e)
        return 1
    finally:
        if not ok or args.keep:
            os.makedirs(art, exist_ok=True)
            for name in os.listdir(work):
                p = os.path.join(work, name)
                if os.path.isfile(p) and name.endswith((".png", ".fb")):
                    shutil.copy(p, art)
            if os.path.isdir(os.path.join(work, "drive")):
                shutil.copytree(os.path.join(work, "drive"), os.path.join(art, "drive"), dirs_exist_ok=True)
            if not ok:
                print("artifacts: %s" % art)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
