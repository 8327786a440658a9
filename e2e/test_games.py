#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""PIXOR over programs that behave as the era's games did, with the real
PIXOR.COM and GAMEPROB.COM (e2e/tools/gameprob.asm).

Each case installs PIXOR, starts GAMEPROB with one behaviour over its known
picture, pops up with the hot key, selects a rectangle by arrows and Enter,
and checks: the cross-hair shows on the screen, the clip is the rectangle
of the picture shown, pixel for pixel, the screen is the picture again
afterwards, the keys of the selection never reached the program's handler,
and its vectors 08h and 09h and the BIOS's page copy are what they were
before the pop-up. After the program has put its vectors back, R at a
second start removes PIXOR and free memory is exact again: the chain was
whole.

  own_int9     own int 09h handler, never chains
  keeps_shift  chains int 09h, keeps the Shift keys
  keeps_arrows chains int 09h, keeps the arrow keys
  pages        CRT page 4 shown, CPU page 6 at B800h
  fast_timer   PIT channel 0 at 1,000 Hz, its own int 08h chaining every
               55th tick: the two chirps of the selection (400, 800, 400 Hz,
               50 ms each) sound 150 ms each, as the BIOS clock counts them;
               channel 0's rate is as before
  sprite       a sprite moved from the program's int 08h at every tick: it
               holds still while the pop-up is up, so the clip is one frame
               and the screen afterwards (SCREEN.BIN, written by the program)
               is the picture with the sprite where the program has it, not
               one pixel of cross-hair or outline left
  sprite_fast  the same at 1,000 Hz (chaining every 55th tick)
  dir_taken    over a program that only shows the picture, with a directory
               CLIPS\\ABCD1.GRA: the name is passed over as a taken file's
               would be, the clip is ABCD2.GRA
For fast_timer, sprite and sprite_fast also: the BIOS clock went on at its
rate during the pop-up while the program's timer code was held (see
check_clock).
  remove_under R in a pop-up over own_int9: the removal waits while the
               program's handler is in front of PIXOR's, and is exact once
               the program has gone

usage: test_games.py --dos BUILD/dos --fbtool BUILD/host/fbtool
                     [--emulator dosbox|dosbox-x] [--case NAME] [--keep]
"""
import argparse
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from dosbox import DOSBoxError, make_drive, report  # noqa: E402
from emulators import emulator  # noqa: E402
import mode9  # noqa: E402
import test_resident  # noqa: E402
from test_resident import Problem, check  # noqa: E402

# the keys of the selection: from the centre (160, 100) three left, two up,
# Enter, then five right and four down, Enter: (157, 98)-(162, 102)
KEYS = ["Left"] * 3 + ["Up"] * 2 + ["Return"] + ["Right"] * 5 + ["Down"] * 4 + ["Return"]
RECT = (157, 98, 162, 102)
SELECTION_SCANS = {0x1C, 0x48, 0x4B, 0x4D, 0x50}  # Enter and the arrows, made
# (mode letter, page k of the picture shown)
CASES = {"own_int9": ("A", 0), "keeps_shift": ("B", 0), "keeps_arrows": ("C", 0), "pages": ("D", 5),
         "fast_timer": ("F", 0), "remove_under": ("A", 0),
         "sprite": ("S", 0), "sprite_fast": ("T", 0), "dir_taken": ("N", 0)}
# A chirp sounds 150 ms (timed by channel 2); the program samples the speaker
# at each BIOS tick (int 1Ch, 54.925 ms apart), so it sees a chirp in 2 or 3
# ticks: 0 or 1 for the 3 ms clicks of a wait timed by a fast channel 0, many
# more for a BIOS clock run at the program's rate.
CHIRP_TICKS = (2, 3)
TICK_S = 65536 / 1193182.0
SPRITES = ("sprite", "sprite_fast")
# the sprite: 8 x 8 pixels at x = 144 + 2p, rows 100-107, p = 0..15
SPRITE_X, SPRITE_Y, SPRITE_W, SPRITE_PLACES = 144, 100, 8, 16


def colour(x, y, k):
    """GAMEPROB's picture on page k."""
    return ((x >> 3) + (y >> 3) + 8 * (x & 1) + k) & 15


def sprite_colour(x, y, k, p):
    """The picture with the sprite at place p (None: no sprite)."""
    c = colour(x, y, k)
    if p is not None and SPRITE_Y <= y < SPRITE_Y + 8 and 0 <= x - SPRITE_X - 2 * p < SPRITE_W:
        c ^= 15
    return c


def picture_fb(k, p=None):
    fb = bytearray(mode9.FB_BYTES)
    for y in range(mode9.HEIGHT):
        for x in range(0, mode9.WIDTH, 2):
            fb[mode9.fb_offset(x, y)] = (sprite_colour(x, y, k, p) << 4) | sprite_colour(x + 1, y, k, p)
    return bytes(fb)


def clip_of(k, x1, y1, x2, y2, p=None):
    return mode9.make_gra(x2 - x1 + 1, y2 - y1 + 1, lambda x, y: sprite_colour(x1 + x, y1 + y, k, p))


def outside_sprite(frame):
    """A 640 x 400 RGB frame with the sprite's band (every place) blacked out."""
    f = bytearray(frame)
    x1, x2 = 2 * SPRITE_X * 3, 2 * (SPRITE_X + 2 * (SPRITE_PLACES - 1) + SPRITE_W) * 3
    for y in range(2 * SPRITE_Y, 2 * (SPRITE_Y + 8)):
        f[y * 1920 + x1:y * 1920 + x2] = bytes(x2 - x1)
    return bytes(f)


def check_clock(name, probe, popup_s):
    """The BIOS ticks of the pop-up: from S1 to S2 the clock went on by the
    program's own ticks (1 or 55 of them a BIOS tick, the phase of its count
    at most 1 off) and by the pop-up's. The pop-up lasted at least its two
    chirps (300 ms by channel 2: 5.46 ticks) and at most the host's time
    from the hot key to the screen back (the emulator never runs ahead of
    the host's clock); 2 ticks of slack for where in a tick the pop-up came
    and went."""
    bios, own = probe.clock
    per = 1 if name == "sprite" else 55
    popup = bios - own / per
    low, high = 2 * 0.150 / TICK_S - 2, popup_s / TICK_S + 2
    check(low <= popup <= high, "%s: the BIOS clock went on by %.1f ticks during the pop-up (%d in all, %d of "
          "the program's own), not %.1f to %.1f" % (name, popup, bios, own, low, high))
    return popup


class Probe:
    """GAMEPROB.TXT: the snapshots S1 and S2, its handler, the keys it read."""

    def __init__(self, text):
        self.snaps, self.handler, self.keys, self.sounds, self.pit = {}, None, None, [], None
        self.clock, self.place = None, None
        for line in text.splitlines():
            w = line.split()
            if w and w[0] in ("S1", "S2"):
                self.snaps[w[0]] = tuple(w[1:])
            elif w and w[0] == "H":
                self.handler = w[1]
            elif w and w[0] == "K":
                self.keys = [int(b, 16) for b in w[1:]]
            elif w and w[0] == "N":
                self.sounds = [int(n, 16) for n in w[1:]]
            elif w and w[0] == "P":
                self.pit = [int(n, 16) for n in w[1:]]
            elif w and w[0] == "C":
                self.clock = [int(n, 16) for n in w[1:]]
            elif w and w[0] == "Q":
                self.place = int(w[1], 16)
        check(text.rstrip().endswith("END") and len(self.snaps) == 2 and self.keys is not None,
              "GAMEPROB.TXT is cut: %r" % text)


class Run(test_resident.Run):
    def __init__(self, args, tmp, name):
        self.args, self.tmp = args, tmp
        self.drive = make_drive([os.path.join(args.dos, n) for n in ("PIXOR.COM", "GAMEPROB.COM", "PIXPROBE.COM")],
                                os.path.join(tmp, name))
        os.makedirs(os.path.join(self.drive, "CLIPS"))
        if name == "dir_taken":
            # a file in it: the DOSBox-X runs make a folder by the files in it
            os.makedirs(os.path.join(self.drive, "CLIPS", "ABCD1.GRA"))
            with open(os.path.join(self.drive, "CLIPS", "ABCD1.GRA", "KEEP.TXT"), "w") as f:
                f.write("a directory of a clip's name\n")
        self.box = emulator(args.emulator)(self.drive, test_resident.font_commands(self.drive, on_drive=True),
                                           artifacts=os.path.join(args.artifacts, name), keep=args.keep)
        self.n = 0


def png_of(args, tmp, k):
    fb, png = os.path.join(tmp, "page%d.fb" % k), os.path.join(tmp, "page%d.png" % k)
    if not os.path.exists(png):
        with open(fb, "wb") as f:
            f.write(picture_fb(k))
        subprocess.run([args.fbtool, "png", fb, png], check=True)
    raw = os.path.join(tmp, "page%d.rgb" % k)
    subprocess.run(["convert", png, "-depth", "8", "rgb:" + raw], check=True)
    with open(raw, "rb") as f:
        return png, f.read()


def game_case(run, args, tmp, name, clipno):
    letter, k = CASES[name]
    box = run.box
    free0 = run.free()
    run.install()
    png, shown = png_of(args, tmp, k)
    box.line("GAMEPROB %s" % letter)
    # the program's first snapshot taken (its handlers in place) before the hot key
    box.wait_until(lambda: box.find("READY"), 20, "GAMEPROB's READY")
    if name in SPRITES:
        # the sprite moves: the picture is checked around it, the sprite's
        # band in the program's own SCREEN.BIN at the end
        seen = outside_sprite(shown)
        box.wait_until(lambda: outside_sprite(box.frame()) == seen, 20, "the picture around the sprite")
        t0 = time.monotonic()
        box.hotkey()
        box.wait_until(lambda: outside_sprite(box.frame()) != seen, 10, "the cross-hair on the screen shown")
        box.key(*KEYS, delay=60)
        box.wait_until(lambda: outside_sprite(box.frame()) == seen, 10, "the picture back around the sprite")
        popup_s = time.monotonic() - t0
    else:
        box.wait_frame_matches(png, timeout=20, name="%s-picture.png" % name)
        t0 = time.monotonic()
        box.hotkey()
        box.wait_until(lambda: box.frame() != shown, 10, "the cross-hair on the screen shown")
        if name == "remove_under":
            box.key("r")
        else:
            box.key(*KEYS, delay=60)
        box.wait_frame_matches(png, timeout=10, name="%s-back.png" % name)
        popup_s = time.monotonic() - t0
    clip = "ABCD%d.GRA" % clipno
    if name != "remove_under":
        box.wait_until(lambda: clip in (box.read_text("CLIPS/ABCD.LST") or ""), 10, "%s in CLIPS\\ABCD.LST" % clip)
        with open(box.wait_file("CLIPS/" + clip), "rb") as f:
            got = f.read()
        # with a sprite: the frame of one of its places (the one it held
        # during the pop-up), or of none when it is outside the rectangle
        places = [None] + (list(range(SPRITE_PLACES)) if name in SPRITES else [])
        check(any(got == clip_of(k, *RECT, p=p) for p in places),
              "%s: %s is not the rectangle %s of the picture shown (%d bytes, header %s)"
              % (name, clip, RECT, len(got), list(got[:4])))
    # the end of the pop-up shows nothing (after R nothing at all): Esc again
    # until the program has ended; an Esc of the pop-up's time never reaches it
    box.wait_until(lambda: box.key("Escape") or box.find("GAMEPROB.TXT"), 20, "GAMEPROB's end", interval=0.5)
    with open(box.wait_file("GAMEPROB.TXT"), "rb") as f:
        probe = Probe(f.read().decode("latin-1"))
    box.remove("GAMEPROB.TXT")
    read = [b for b in probe.keys if b in SELECTION_SCANS]
    check(not read, "%s: keys of the pop-up reached the program's handler: %s" % (name, ["%02X" % b for b in read]))
    s1, s2 = probe.snaps["S1"], probe.snaps["S2"]
    if name == "remove_under":
        # the removal pending: PIXOR's front handler stepped aside, the
        # program's own is in front, and PIXOR stays until it has gone
        check(s2[1] == probe.handler and s2[0] == s1[0] and s2[2] == s1[2],
              "%s: vectors and page at the end %s, its handler %s" % (name, s2, probe.handler))
    else:
        check(s1 == s2, "%s: vectors 08h 09h and the page copy %s before, %s after the pop-up" % (name, s1, s2))
    if name in SPRITES:
        with open(box.wait_file("SCREEN.BIN"), "rb") as f:
            screen = f.read()
        want = picture_fb(k, probe.place)
        diff = sum(bin(a ^ b).count("1") for a, b in zip(screen, want))
        check(len(screen) == mode9.FB_BYTES and screen == want, "%s: the screen at the end differs from the "
              "picture with the sprite at place %s (%d bits)" % (name, probe.place, diff))
    more = ""
    if name in ("fast_timer",) + SPRITES:
        check(len(probe.sounds) == 2 and all(n in CHIRP_TICKS for n in probe.sounds),
              "%s: sounds of %s BIOS ticks, not two chirps of %s" % (name, probe.sounds, CHIRP_TICKS))
        popup = check_clock(name, probe, popup_s)
        more = ", chirps of %s ticks, BIOS clock +%.1f ticks in %.1f s of pop-up" % (probe.sounds, popup, popup_s)
    if name in ("fast_timer", "sprite_fast"):
        check(abs(probe.pit[0] - probe.pit[1]) <= 4 and 1180 <= probe.pit[0] <= 1193,
              "%s: channel 0 counts from %d at the start, %d at the end" % (name, probe.pit[0], probe.pit[1]))
        more += ", channel 0 from %d and %d" % (probe.pit[0], probe.pit[1])
    if name != "remove_under":
        run.second_start()
        run.answer_r()
    box.wait_until(lambda: run.segment() == 0, 30, "the copy gone")
    free = run.free()
    check(free == free0, "%s: free memory %d after the removal, %d before the installation" % (name, free, free0))
    if name == "remove_under":
        return "removal held while the program ran, exact after it"
    return "clip %s, vectors and page as before (%s)%s, removal exact" % (RECT, " ".join(s1), more)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--dos", required=True)
    ap.add_argument("--fbtool", required=True)
    ap.add_argument("--emulator", default="dosbox")
    ap.add_argument("--case", action="append", choices=sorted(CASES))
    ap.add_argument("--artifacts", default=None)
    ap.add_argument("--keep", action="store_true")
    args = ap.parse_args()
    tmp = tempfile.mkdtemp(prefix="test_games-")
    if args.artifacts is None:
        args.artifacts = os.path.join(tmp, "artifacts")
    figures, problems = {}, []
    for name in args.case or list(CASES):
        # one emulator run a case: a failed case leaves no pop-up for the next
        try:
            with Run(args, tmp, name) as run:
                figures[name] = game_case(run, args, tmp, name, 2 if name == "dir_taken" else 1)
        except (Problem, DOSBoxError) as e:
            problems.append("%s: %s" % (name, e))
    print("emulator: %s" % args.emulator)
    for k, v in figures.items():
        print("%s: %s" % (k, v))
    return report("test_games", tmp, args.keep, problems)


if __name__ == "__main__":
    sys.exit(main())
