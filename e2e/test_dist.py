#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The distribution (dist/make_dist.sh): README.TXT, the zip, and the floppy
image in DOSBox (machine=tandy).

1. README.TXT is a DOS text file: CR LF after every line, at most 80
   columns, only bytes that code page 437 prints; it tells the keys, the
   files and the CPU it needs.
2. The zip and the floppy image hold the same files: the .COM files of the
   build, README.TXT, DEMO.LST and its clips. The image is a 720 KB FAT12
   floppy (boot sector fields).
3. A copy of the image is mounted in DOSBox as A: (imgmount -t floppy);
   ORDEX /T from it opens DEMO.LST: the list screen with the sample entries,
   the first clip viewed, quit, exit code 0. Every screen equals the run of
   the same keys on the virtual machine (ordex_e2e_tool), and the files on
   the image are unchanged.

usage: test_dist.py --build BUILD [--dist DIR] [--artifacts DIR] [--keep]
  without --dist, make_dist.sh builds the distribution into a temporary
  folder; with it, the one in DIR is checked (and left as it was)
"""
import argparse
import hashlib
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from dosbox import DOSBox, DOSBoxError, errorlevel_lines  # noqa: E402
from textscreen import Screen, StepFailed, font_commands, learn_font, wait_text  # noqa: E402

REPO = os.path.dirname(HERE)
PROGRAMS = ("PIXOR.COM", "ORDEX.COM", "SHOW9.COM")
# what README.TXT must tell a user (the keys, the files, the machine)
TOPICS = ("386", "Tandy 1000", "/T", "Left Shift + Right Shift", "Arrow keys", "F11 / F12",
          "Shift+F11 / Shift+F12", "Ctrl+keypad-plus", "Ctrl+keypad-star", "Ctrl+Left / Ctrl+Right",
          "Enter", "PgUp / PgDn", ".GRA", ".LST", "DEMO.LST", "remove")
# ORDEX: the sample list (Enter alone at the path: the current drive A:),
# View the first clip, a key, Quit
STEPS = ["D E M O Return Return", "v", "space", "q"]


def read(path):
    with open(path, "rb") as f:
        return f.read()


def check_readme(data):
    """Problems of README.TXT as a DOS text file."""
    bad = []
    if not data.endswith(b"\r\n"):
        bad.append("does not end with CR LF")
    lines = data.split(b"\r\n")[:-1] if data.endswith(b"\r\n") else data.split(b"\r\n")
    for n, line in enumerate(lines, 1):
        if b"\r" in line or b"\n" in line:
            bad.append("line %d: a CR or LF without its partner" % n)
        if len(line) > 80:
            bad.append("line %d: %d columns" % (n, len(line)))
        # code page 437 prints 20h-7Eh and 80h-FEh; the codes below 20h and
        # 7Fh are control codes to TYPE and a printer, FFh shows as nothing
        odd = sorted({b for b in line if b < 0x20 or b in (0x7F, 0xFF)} - {0x0D, 0x0A})
        if odd:
            bad.append("line %d: bytes %s" % (n, " ".join("%02Xh" % b for b in odd)))
    text = data.decode("cp437")
    for t in TOPICS:
        if t not in text:
            bad.append("does not mention %r" % t)
    return bad


def check_floppy(img):
    """Problems of the image as a 720 KB FAT12 floppy (boot sector fields)."""
    data = read(img)
    if len(data) != 737280:
        return ["%d bytes, a 720 KB floppy has 737280" % len(data)]
    bps, spc, reserved, fats, roots, total, media, spf, spt, heads = \
        struct.unpack_from("<HBHBHHBHHH", data, 11)
    got = dict(bps=bps, fats=fats, total=total, media=media, spt=spt, heads=heads)
    want = dict(bps=512, fats=2, total=1440, media=0xF9, spt=9, heads=2)
    bad = ["boot sector %s = %s, expected %s" % (k, got[k], want[k]) for k in want if got[k] != want[k]]
    if data[510:512] != b"\x55\xaa":
        bad.append("no boot sector signature")
    if data[54:62] != b"FAT12   ":
        bad.append("file system type %r" % data[54:62])
    return bad


def files_on_floppy(img, into):
    env = dict(os.environ, MTOOLS_SKIP_CHECK="1", MTOOLSRC="/dev/null")
    os.makedirs(into)
    r = subprocess.run(["mcopy", "-i", img, "-n", "-m", "::*", into], env=env,
                       capture_output=True, text=True)
    if r.returncode != 0:
        raise StepFailed("mcopy from the image failed: %s" % r.stderr.strip())
    return {n: read(os.path.join(into, n)) for n in os.listdir(into)}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True, help="the build folder (dos/, host/)")
    ap.add_argument("--dist", default=None, help="check this dist folder instead of making one")
    ap.add_argument("--artifacts", default=None)
    ap.add_argument("--keep", action="store_true")
    args = ap.parse_args()
    build = os.path.abspath(args.build)
    work = tempfile.mkdtemp(prefix="test_dist-")
    art = os.path.abspath(args.artifacts or os.path.join(work, "artifacts"))
    step = "make_dist.sh"
    ok = False
    try:
        if args.dist:
            dist = os.path.abspath(args.dist)
        else:
            dist = os.path.join(work, "dist")
            r = subprocess.run(["bash", os.path.join(REPO, "dist", "make_dist.sh"), build, dist],
                               capture_output=True, text=True)
            if r.returncode != 0:
                raise StepFailed("make_dist.sh failed (%d):\n%s" % (r.returncode, (r.stdout + r.stderr).strip()))
        zpath = os.path.join(dist, "pixor-ordex.zip")
        img = os.path.join(dist, "pixor-ordex.img")
        img_hash = hashlib.sha256(read(img)).hexdigest()

        step = "README.TXT"
        readme = read(os.path.join(dist, "README.TXT"))
        bad = check_readme(readme)
        if bad:
            raise StepFailed("README.TXT: " + "; ".join(bad))
        source = read(os.path.join(REPO, "dist", "README.TXT"))
        if readme != source.replace(b"\n", b"\r\n"):
            raise StepFailed("README.TXT is not dist/README.TXT with CR LF")

        step = "zip and floppy image"
        with zipfile.ZipFile(zpath) as z:
            if z.testzip() is not None:
                raise StepFailed("the zip has a damaged member")
            zipped = {n[len("PIXORDEX/"):]: z.read(n) for n in z.namelist()}
            if any(not n.startswith("PIXORDEX/") for n in z.namelist()):
                raise StepFailed("zip members outside PIXORDEX/: %s" % z.namelist())
        bad = check_floppy(img)
        if bad:
            raise StepFailed("pixor-ordex.img: " + "; ".join(bad))
        floppy = files_on_floppy(img, os.path.join(work, "floppy"))
        if floppy != zipped:
            raise StepFailed("the zip holds %s, the floppy %s" % (sorted(zipped), sorted(floppy)))
        clips = sorted(n for n in floppy if n.endswith(".GRA"))
        want = {"README.TXT", "DEMO.LST"} | set(PROGRAMS)
        if set(floppy) - set(clips) != want or len(clips) < 3:
            raise StepFailed("the floppy holds %s" % sorted(floppy))
        for p in PROGRAMS:
            if floppy[p] != read(os.path.join(build, "dos", p)):
                raise StepFailed("%s on the floppy is not the build's" % p)
        if floppy["README.TXT"] != readme:
            raise StepFailed("README.TXT on the floppy differs")
        entries = floppy["DEMO.LST"].split(b"\r\n")[:-1]
        if [e[:12].strip().decode() for e in entries] != ["DEMO%d.GRA" % i for i in range(1, len(clips) + 1)]:
            raise StepFailed("DEMO.LST does not list the clips in order: %r" % entries)

        step = "ORDEX from the floppy in DOSBox"
        # the screens to expect: the same keys on the virtual machine
        sample = os.path.join(work, "sample")
        os.makedirs(sample)
        for n in ["DEMO.LST"] + clips:
            with open(os.path.join(sample, n), "wb") as f:
                f.write(floppy[n])
        steps = os.path.join(work, "steps.txt")
        with open(steps, "w") as f:
            f.write("\n".join(STEPS) + "\n")
        expect = os.path.join(work, "expect")
        tool = os.path.join(build, "host", "ordex_e2e_tool")
        r = subprocess.run([tool, "expect", sample, steps, expect], capture_output=True, text=True)
        if r.returncode != 0:
            raise StepFailed("ordex_e2e_tool expect failed: %s" % r.stderr.strip())
        listing = Screen.from_cells(os.path.join(expect, "screen1.txt"))
        for i, e in enumerate(entries):
            row = listing.text(8 + i) or ""
            if not row.startswith(e[:12].strip().decode()) or e[27:67].decode().rstrip(".").strip() not in row:
                raise StepFailed("the expected list screen row %d is %r" % (8 + i, row))
        if not os.path.exists(os.path.join(expect, "screen2.ppm")):
            raise StepFailed("V on the virtual machine gave no Mode 9 screen")
        subprocess.run(["convert", os.path.join(expect, "screen2.ppm"), os.path.join(work, "view.png")],
                       check=True)

        disk = os.path.join(work, "A.IMG")        # DOSBox may write to what it mounts
        shutil.copy(img, disk)
        helper = os.path.join(work, "helper")
        os.makedirs(helper)
        commands = font_commands(helper) + ["pause", 'imgmount a "%s" -t floppy' % disk, "a:",
                                            "ORDEX /T"] + \
            [c.replace(" EL.TXT", r" C:\EL.TXT") for c in errorlevel_lines("EL")] + ["exit"]
        with DOSBox(None, commands, artifacts=os.path.join(art, "dosbox"), keep=args.keep) as box:
            try:
                font = learn_font(box)
                box.key("space")                      # PAUSE
                for i, keys in enumerate(STEPS):
                    if i == 2:
                        box.wait_frame_matches(os.path.join(work, "view.png"), timeout=15, name="view.png")
                    else:
                        wait_text(box, font, Screen.from_cells(os.path.join(expect, "screen%d.txt" % i)),
                                  "ORDEX's screen before %r" % keys, timeout=20)
                    box.key(*keys.split(), delay=50)
                box.wait_exit(20)
            except BaseException:
                box.mark_failed()
                raise
            if box.exit_code("EL") != 0:
                raise StepFailed("ORDEX ended with exit code %s" % box.exit_code("EL"))

        step = "the floppy afterwards"
        after = files_on_floppy(disk, os.path.join(work, "floppy-after"))
        if after != floppy:
            raise StepFailed("ORDEX changed the floppy: %s" % sorted(n for n in set(after) | set(floppy)
                                                                   if after.get(n) != floppy.get(n)))
        if hashlib.sha256(read(img)).hexdigest() != img_hash:
            raise StepFailed("the built image changed")
        ok = True
        print("PASS: README.TXT (%d lines, CR LF, <= 80 columns, code page 437); zip = floppy (%d files); "
              "ORDEX from the floppy in DOSBox showed DEMO.LST's %d entries and DEMO1.GRA, exit code 0"
              % (readme.count(b"\r\n"), len(floppy), len(entries)))
        return 0
    except (StepFailed, DOSBoxError) as e:
        print("FAIL (%s): %s" % (step, e))
        return 1
    finally:
        if not ok:
            print("artifacts: %s" % art)
        if ok and not args.keep:
            shutil.rmtree(work, ignore_errors=True)
        elif not ok or args.keep:
            print("files kept in %s" % work)


if __name__ == "__main__":
    sys.exit(main())
