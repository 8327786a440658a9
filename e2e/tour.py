#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The scripted tour of the real programs in DOSBox (machine=tandy), under
Xvfb: what `make demo` runs without a display.

 1. PIXOR /T at the DOS prompt: the installation dialog (clip name TOUR,
    directory C:\\CLIPS) and the installed report.
 2. SHOW9's test scene; the hot key pops the cross-hair up in the centre;
    it is moved to a first corner (five-pixel keys and arrows), Enter, then
    to the edges and back for the second corner, Enter: TOUR1.GRA.
 3. The hot key again and D: TOUR2.GRA, the same rectangle.
 4. ORDEX /T opens TOUR.LST, describes TOUR2.GRA, views it, quits.
 5. PIXOR /T a second time: the active report; R removes the copy; the hot
    key over SHOW9 is then an ordinary key.

Every step is checked before the next one starts: a Mode 9 screen must equal
the host rendering of the same code pixel for pixel (fbtool, ordex_e2e_tool),
a text screen must show, cell by cell, the expected characters in the
expected colours (read with DOSBox's own font, learned at the start of the
run), and the clip files and the list must hold the expected bytes. A step
that fails ends the tour with its name and exit code 1.

Screenshots: OUT/NN-name.png; drive C: (the programs, SAMPLES\\ with the
sample list, CLIPS\\ with the clips and the list): OUT/drive/; a failed run's last screens: OUT/failed/.

usage: tour.py [--build BUILD] [--out DIR] [--pictures DIR]
  --pictures DIR   also store the README pictures in DIR (compressed, same pixels)
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from dosbox import DOSBoxError, FRAME_W, FRAME_H, compare_images  # noqa: E402
from emulators import emulator  # noqa: E402
from ordex_scenario import listline  # noqa: E402
from scene import Scene, SceneError, render, with_crosshair, with_selection  # noqa: E402
from textscreen import (PALETTE, Screen, StepFailed, cell_pixels, font_commands, learn_font,  # noqa: E402
                        wait_text)

# ---- the tour ---------------------------------------------------------------------

CLIPNAME = "TOUR"
CLIPDIR = "CLIPS"
# from the centre (160, 100): five-pixel keys and arrows to the first corner
FIRST_KEYS = ["shift+F11"] * 20 + ["Left"] * 3 + ["F11"] * 14 + ["Up"] * 2
FIRST = (57, 28)
# then to the right and bottom edges and back
SECOND_KEYS = ["ctrl+Right", "ctrl+KP_Multiply"] + ["shift+F11"] * 11 + ["F11"] * 3
SECOND = (264, 184)
DESCRIPTION = "Same rectangle again by D"
# ORDEX: name and an empty path (the list is in the current directory),
# Down to TOUR2.GRA, Describe, View, a key, Quit
ORDEX_STEPS = ["t o u r Return Return", "Down", "d",
               " ".join({" ": "space", ".": "period"}.get(c, c) for c in DESCRIPTION) + " Return",
               "v", "space", "q"]
# the screenshot taken before each ORDEX step (step index -> name)
ORDEX_SHOTS = {0: "ordex-setup", 1: "ordex-list", 3: "ordex-describe", 4: "ordex-described",
               5: "ordex-view"}
# README pictures: tour screenshot -> picture
PICTURES = {"pixor-dialog": "pixor-dialog.png", "crosshair-second": "pixor-crosshair.png",
            "ordex-described": "ordex-list.png", "ordex-view": "ordex-view.png"}
ZOOM = (160, 64)            # frame pixels around the cross-hair, shown 3 x 3
ZOOM_PICTURE = "pixor-crosshair-zoom.png"


def read(path):
    with open(path, "rb") as f:
        return f.read()


class Tour:
    def __init__(self, args):
        self.args = args
        self.build = args.build
        self.dos = os.path.join(args.build, "dos")
        self.host = os.path.join(args.build, "host")
        self.out = args.out
        self.drive = os.path.join(self.out, "drive")
        self.clips = os.path.join(self.drive, CLIPDIR)
        self.work = tempfile.mkdtemp(prefix="tour-")
        self.shots = []
        self.done = []
        self.box = None
        self.font = None
        self.step = "start"

    # ---- helpers --------------------------------------------------------------

    def find(self, name):
        """The host path of CLIPS\\name on the drive, or None."""
        return self.box.find(CLIPDIR + "/" + name)

    def clip_files(self):
        return self.box.listdir(CLIPDIR)

    def tool(self, name, *args):
        r = subprocess.run([os.path.join(self.host, name)] + [str(a) for a in args],
                           capture_output=True, text=True)
        if r.returncode != 0:
            raise StepFailed("%s %s failed (%d): %s" % (name, " ".join(map(str, args)), r.returncode,
                                                      (r.stderr + r.stdout).strip()))

    def shot(self, name):
        """Saves the frame as OUT/NN-name.png."""
        path = os.path.join(self.out, "%02d-%s.png" % (len(self.shots) + 1, name))
        shutil.copy(self.box.screenshot(name + ".png"), path)
        self.shots.append((name, path))
        return path

    def wait_text(self, screen, what, timeout=15):
        wait_text(self.box, self.font, screen, what, timeout)

    def wait_frame(self, rgb, what, timeout=15):
        last = {}

        def same():
            f = self.box.frame()
            last["n"] = sum(1 for i in range(0, len(f), 3) if f[i:i + 3] != rgb[i:i + 3]) if f != rgb else 0
            return last["n"] == 0

        try:
            self.box.wait_until(same, timeout, what, 0.15)
        except DOSBoxError:
            raise StepFailed("%s: the screen differs in %s of %d pixels"
                             % (what, last.get("n", "?"), FRAME_W * FRAME_H))

    def wait_png(self, png, what, timeout=15):
        try:
            self.box.wait_frame_matches(png, timeout=timeout, name="match.png")
        except DOSBoxError as e:
            raise StepFailed("%s: %s" % (what, e))

    def wait_clip(self, name, want):
        p = self.box.wait_until(lambda: self.find(name), 15, "CLIPS\\" + name)
        self.box.wait_until(lambda: os.path.getsize(p) == len(want), 10, "%s of %d bytes" % (name, len(want)))
        if read(p) != want:
            raise StepFailed("%s is not the rectangle cut from the scene by GETPIC" % name)

    def wait_list(self, want):
        def same():
            p = self.find(CLIPNAME + ".LST")
            return p is not None and read(p) == want
        try:
            self.box.wait_until(same, 15, "the list")
        except DOSBoxError:
            p = self.find(CLIPNAME + ".LST")
            raise StepFailed("%s.LST holds %r, expected %r" % (CLIPNAME, p and read(p), want))

    def wait_prompt(self, prompt, what, timeout=10, plain=True):
        """Waits for the text screen with a row that reads prompt (plain: and
        nothing but grey on black, else a report may stand above it)."""
        text = {PALETTE[0], PALETTE[7]}

        def ready():
            f = self.box.frame()
            if plain and not self.box.frame_colours(f) <= text:
                return False
            return any(self.font.read(f, r) == prompt for r in range(1, 26)
                       if PALETTE[7] in cell_pixels(f, 1, r))

        try:
            self.box.wait_until(ready, timeout, what, 0.2)
        except DOSBoxError as e:
            raise StepFailed("%s: %s" % (what, e))

    def prompt_line(self, text):
        """Types a command at the DOS prompt."""
        self.box.line(text)

    def cut(self, x1, y1, x2, y2):
        try:
            return self.scene_fixture.cut(x1, y1, x2, y2)
        except SceneError as e:
            raise StepFailed(str(e))

    # ---- the run ------------------------------------------------------------------

    def prepare(self):
        for name in ("PIXOR.COM", "ORDEX.COM", "SHOW9.COM"):
            if not os.path.exists(os.path.join(self.dos, name)):
                raise StepFailed("%s/%s is missing: build it first (make)" % (self.dos, name))
        for name in ("fbtool", "ordex_e2e_tool"):
            if not os.path.exists(os.path.join(self.host, name)):
                raise StepFailed("%s/%s is missing: build it first (make)" % (self.host, name))
        os.makedirs(self.out, exist_ok=True)
        for name in os.listdir(self.out):
            p = os.path.join(self.out, name)
            if name.endswith(".png") or name == "tour.txt":
                os.remove(p)
            elif name in ("drive", "failed"):
                shutil.rmtree(p)
        # the programs, SAMPLES\ and an empty CLIPS\, as make demo and the web page have it
        subprocess.run(["bash", os.path.join(os.path.dirname(HERE), "dist", "make_drive.sh"), self.build, self.drive],
                       check=True)
        self.helper = os.path.join(self.work, "helper")
        os.makedirs(self.helper)
        try:
            self.scene_fixture = Scene(os.path.join(self.host, "fbtool"), self.work)
        except SceneError as e:
            raise StepFailed(str(e))
        self.scene = self.scene_fixture.pixels
        self.scene_rgb = self.scene_fixture.rgb

    def run(self):
        self.step = "prepare"
        self.prepare()
        jsdos = self.args.emulator != "dosbox"
        commands = font_commands(self.drive if jsdos else self.helper, on_drive=jsdos) + ["set PATH=Z:\\;C:\\"]
        with emulator(self.args.emulator)(self.drive, commands, artifacts=os.path.join(self.out, "failed")) as box:
            self.box = box
            try:
                for name, fn in self.steps():
                    self.step = name
                    fn()
                    self.done.append(name)
            except BaseException:
                box.mark_failed()
                raise
            if not jsdos:       # the npm package's emulators stay up after exit
                self.step = "exit"
                box.line("exit")
                box.wait_exit(20)

    def steps(self):
        return [("learn the font", self.learn_font),
                ("install PIXOR", self.install),
                ("SHOW9's scene", self.show_scene),
                ("Esc takes the hot key back", self.cancel),
                ("a rectangle with the cross-hair", self.clip_rectangle),
                ("a second clip with D", self.clip_again),
                ("ORDEX: open, describe, view", self.ordex),
                ("PIXOR's second start and R", self.remove),
                ("the hot key after the removal", self.after_removal)]

    def learn_font(self):
        try:
            self.font = learn_font(self.box)
        except ValueError as e:
            raise StepFailed("could not learn DOSBox's font: %s" % e)
        self.prompt_line("cls")
        s = Screen(range(1, 26))
        s.put(2, 1, "C:\\>")      # the shell ends a command with an empty line
        self.wait_text(s, "the cleared prompt")

    def install(self):
        self.prompt_line("PIXOR /T")
        title = "Installing PIXOR [1.01]"
        s = Screen(range(1, 26)).box(title, 9)
        s.put(4, 1, "Esc leaves without installing.")
        s.put(5, 1, "Four letter name for the clip files? ....")
        self.wait_text(s, "PIXOR's installation dialog")
        self.box.line(CLIPNAME.lower())
        self.box.type("c:\\" + CLIPDIR.lower())
        s.put(5, 1, "Four letter name for the clip files? " + CLIPNAME.lower())
        s.put(6, 1, "Full pathname for .GRA and %s.LST? c:\\%s" % (CLIPNAME, CLIPDIR.lower()))
        self.wait_text(s, "the dialog answered")
        self.shot("pixor-dialog")
        self.box.key("Return")
        s = Screen(range(1, 7)).box("PIXOR installed for C:\\%s\\%s." % (CLIPDIR, CLIPNAME), 9)
        s.put(4, 1, "  HotKey to clip a Mode 9 screen:")
        s.put(5, 1, "  [LeftShift] + [RightShift] + T")
        self.wait_text(s, "the installed report")
        lst = self.box.wait_until(lambda: self.find(CLIPNAME + ".LST"), 10, "CLIPS\\TOUR.LST")
        if os.path.getsize(lst) != 0:
            raise StepFailed("the new list is not empty")
        self.wait_prompt("C:\\>", "the prompt below the installed report", plain=False)
        self.shot("pixor-installed")

    def show_scene(self):
        self.prompt_line("SHOW9")
        self.wait_frame(self.scene_rgb, "SHOW9's test scene")
        self.shot("show9-scene")

    def popup(self):
        self.box.hotkey()
        self.wait_frame(render(with_crosshair(self.scene, 160, 100)),
                        "the cross-hair in the centre of the scene")

    def cancel(self):
        """Esc at the second corner: the outline and the cross-hair go, the
        screen is SHOW9's again, no file and no line; the rectangle that
        follows still gets the first number."""
        self.popup()
        self.box.key(*FIRST_KEYS, delay=60)
        self.wait_frame(render(with_crosshair(self.scene, *FIRST)), "the cross-hair at %d, %d" % FIRST)
        self.box.key("Return", "Right", "Down", delay=60)
        second = (FIRST[0] + 1, FIRST[1] + 1)
        self.wait_frame(render(with_selection(self.scene, FIRST, second)), "the outline of a 2 x 2 rectangle")
        self.box.key("Escape")
        self.wait_frame(self.scene_rgb, "the scene unchanged after Esc")
        time.sleep(0.5)          # nothing to wait for: a file would come now
        files = self.clip_files()
        if files != [CLIPNAME + ".LST"] or os.path.getsize(self.find(CLIPNAME + ".LST")) != 0:
            raise StepFailed("after Esc the clip folder holds %s" % files)

    def clip_rectangle(self):
        self.popup()
        self.shot("crosshair-centre")
        self.box.key(*FIRST_KEYS, delay=60)
        self.wait_frame(render(with_crosshair(self.scene, *FIRST)), "the cross-hair at %d, %d" % FIRST)
        self.shot("crosshair-first")
        self.box.key("Return")
        self.box.key(*SECOND_KEYS, delay=60)
        self.wait_frame(render(with_selection(self.scene, FIRST, SECOND)),
                        "the cross-hair at %d, %d and the outline from %d, %d" % (SECOND + FIRST))
        self.shot("crosshair-second")
        self.box.key("Return")
        self.wait_frame(self.scene_rgb, "the scene unchanged after the pop-up")
        rect = FIRST + SECOND
        self.clip = self.cut(*rect)
        self.wait_clip(CLIPNAME + "1.GRA", self.clip)
        w, h = SECOND[0] - FIRST[0], SECOND[1] - FIRST[1]
        self.lines = [listline(CLIPNAME + "1.GRA", w, h, len(self.clip))]
        self.wait_list(b"".join(self.lines))
        time.sleep(0.4)          # the pop-up returns after closing the list, and nothing shows when it has
        self.shot("after-clip1")

    def clip_again(self):
        self.popup()
        self.box.key("d")
        self.wait_frame(self.scene_rgb, "the scene unchanged after D")
        self.wait_clip(CLIPNAME + "2.GRA", self.clip)
        w, h = SECOND[0] - FIRST[0], SECOND[1] - FIRST[1]
        self.lines.append(listline(CLIPNAME + "2.GRA", w, h, len(self.clip)))
        self.wait_list(b"".join(self.lines))
        time.sleep(0.4)          # the pop-up returns after closing the list, and nothing shows when it has
        self.shot("after-clip2")
        self.box.key("Return")       # SHOW9 ends
        self.wait_prompt("C:\\>", "the DOS prompt after SHOW9")

    def ordex(self):
        # the same keys on the virtual machine give the screens to expect
        made = os.path.join(self.work, "ordex-in")
        self.clip_files()          # the drive mirrored into self.clips
        shutil.copytree(self.clips, made)
        steps = os.path.join(self.work, "ordex-steps.txt")
        with open(steps, "w") as f:
            f.write("\n".join(ORDEX_STEPS) + "\n")
        expect = os.path.join(self.work, "ordex-expect")
        self.tool("ordex_e2e_tool", "expect", made, steps, expect)
        # the list screen shows the clips' lines
        first = Screen.from_cells(os.path.join(expect, "screen1.txt"))
        for i, line in enumerate(self.lines):
            name = line[:12].decode().strip()
            row = first.text(8 + i)
            if not (row or "").startswith(name):
                raise StepFailed("the expected list screen has %r in row %d, not %s" % (row, 8 + i, name))
        self.prompt_line("cd \\" + CLIPDIR)
        self.prompt_line("ORDEX /T")
        for i, step in enumerate(ORDEX_STEPS + [None]):
            txt = os.path.join(expect, "screen%d.txt" % i)
            ppm = os.path.join(expect, "screen%d.ppm" % i)
            if os.path.exists(ppm):
                png = os.path.join(self.work, "ordex-screen%d.png" % i)
                subprocess.run(["convert", ppm, png], check=True)
                self.wait_png(png, "ORDEX's view of %s" % (CLIPNAME + "2.GRA"))
                # and the clip as fbtool's PUTPIC at 0, 0 draws it
                try:
                    host = self.scene_fixture.shown(os.path.join(self.clips, CLIPNAME + "2.GRA"), "view")
                except SceneError as e:
                    raise StepFailed(str(e))
                if compare_images(png, host) != 0:
                    raise StepFailed("ORDEX's view on the virtual machine differs from fbtool's PUTPIC")
            elif os.path.exists(txt):
                self.wait_text(Screen.from_cells(txt), "ORDEX's screen before step %d (%s)" % (i, step),
                               timeout=20 if i == 0 else 15)
            elif step is not None:
                raise StepFailed("the virtual machine gave no screen before step %d" % i)
            else:
                break
            if i in ORDEX_SHOTS:
                self.shot(ORDEX_SHOTS[i])
            if step is not None:
                self.box.key(*step.split(), delay=50)   # keys typed ahead are taken in order
        self.wait_prompt("C:\\%s>" % CLIPDIR, "the DOS prompt after ORDEX")
        want = list(self.lines)
        want[1] = want[1][:27] + DESCRIPTION.ljust(40).encode() + b"\r\n"
        self.lines = want
        self.wait_list(b"".join(want))
        vm = os.path.join(expect, "drive")
        if sorted(os.listdir(vm)) != self.clip_files():
            raise StepFailed("CLIPS holds %s, the virtual machine's run %s"
                             % (self.clip_files(), sorted(os.listdir(vm))))
        for name in os.listdir(vm):
            if read(os.path.join(vm, name)) != read(os.path.join(self.clips, name)):
                raise StepFailed("%s differs from the virtual machine's run" % name)
        self.prompt_line("cd \\")

    def remove(self):
        self.prompt_line("PIXOR /T")
        s = Screen(range(1, 6)).box("PIXOR active for C:\\%s\\%s." % (CLIPDIR, CLIPNAME), 9)
        s.put(5, 1, "You may press R now to remove it; any other key keeps it resident.")
        self.wait_text(s, "PIXOR's active report")
        self.shot("pixor-active")
        self.box.key("r")
        s = Screen(range(1, 4)).box("PIXOR has been removed from memory.", 9)
        self.wait_text(s, "the removal report")
        self.wait_prompt("C:\\>", "the prompt below the removal report", plain=False)
        self.shot("pixor-removed")

    def after_removal(self):
        before = self.clip_files()
        self.prompt_line("cls")
        self.prompt_line("SHOW9")
        self.wait_frame(self.scene_rgb, "SHOW9's test scene")
        # no copy watches the hot key: its T is SHOW9's key, which ends it
        self.box.hotkey()
        self.wait_prompt("C:\\>", "the DOS prompt: the hot key's T ended SHOW9")
        time.sleep(0.5)          # nothing to wait for: a clip file would come now
        if self.clip_files() != before:
            raise StepFailed("files after the removal: %s" % self.clip_files())
        self.wait_list(b"".join(self.lines))
        self.shot("after-removal")

    # ---- pictures -----------------------------------------------------------------

    def pictures(self, into):
        os.makedirs(into, exist_ok=True)
        made = []
        shots = dict(self.shots)
        for shot, name in PICTURES.items():
            dst = os.path.join(into, name)
            tmp = dst + ".tmp.png"
            subprocess.run(["convert", shots[shot], "-strip", "-define", "png:compression-level=9",
                            tmp], check=True)
            if compare_images(shots[shot], tmp) != 0:
                os.remove(tmp)
                raise StepFailed("the compressed %s differs from the screenshot" % name)
            os.replace(tmp, dst)
            made.append(dst)
        # the cross-hair is small on the whole screen: its surroundings, 3 x 3
        x, y = 2 * SECOND[0] - ZOOM[0] // 2, 2 * SECOND[1] - ZOOM[1] // 2
        x, y = max(0, min(x, FRAME_W - ZOOM[0])), max(0, min(y, FRAME_H - ZOOM[1]))
        dst = os.path.join(into, ZOOM_PICTURE)
        subprocess.run(["convert", shots["crosshair-second"], "-crop", "%dx%d+%d+%d" % (ZOOM + (x, y)),
                        "+repage", "-scale", "300%", "-strip", "-define", "png:compression-level=9",
                        dst], check=True)
        made.append(dst)
        return made


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    repo = os.path.dirname(HERE)
    ap.add_argument("--build", default=os.path.join(repo, "build"))
    ap.add_argument("--out", default=None, help="default: BUILD/tour")
    ap.add_argument("--pictures", default=None, help="store the README pictures here")
    ap.add_argument("--emulator", default="dosbox", help="dosbox (default) or dosbox-x")
    args = ap.parse_args()
    args.build = os.path.abspath(args.build)
    args.out = os.path.abspath(args.out or os.path.join(args.build, "tour"))
    tour = Tour(args)
    t0 = time.monotonic()
    try:
        tour.run()
        pictures = tour.pictures(os.path.abspath(args.pictures)) if args.pictures else []
    except (StepFailed, DOSBoxError) as e:
        print("tour: FAILED at step '%s': %s" % (tour.step, e), file=sys.stderr)
        print("tour: the failed run's screens and logs are in %s" % os.path.join(args.out, "failed"),
              file=sys.stderr)
        return 1
    finally:
        shutil.rmtree(tour.work, ignore_errors=True)
    report = ["tour: the real PIXOR.COM, ORDEX.COM and SHOW9.COM in %s (machine=tandy), %.0f s:"
              % ({"dosbox": "DOSBox"}.get(args.emulator, "DOSBox-X"), time.monotonic() - t0)]
    report += ["  %d. %s: checked" % (i, name) for i, name in enumerate(tour.done, 1)]
    report.append("screenshots:")
    report += ["  " + p for _, p in tour.shots]
    report.append("drive C: (programs, %s\\ with %s.LST and its clips): %s" % (CLIPDIR, CLIPNAME, tour.drive))
    if pictures:
        report.append("README pictures:")
        report += ["  " + p for p in pictures]
    with open(os.path.join(args.out, "tour.txt"), "w") as f:
        f.write("\n".join(report) + "\n")
    print("\n".join(report))
    return 0


if __name__ == "__main__":
    sys.exit(main())
