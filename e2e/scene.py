# SPDX-License-Identifier: MIT
"""SHOW9's test scene and the clips cut from it, as the end-to-end tests
expect them: drawn by fbtool (the project's own code on the virtual
machine), so that a run in an emulator is compared with the host build.

    scene = Scene(fbtool, workdir)
    box.wait_frame_matches(scene.png)            # or frame() == scene.rgb
    assert clip_bytes == scene.cut(157, 98, 172, 110)

render, with_crosshair and with_selection give the frames PIXOR shows over
a frame buffer (the cross-hair, the outline of a rectangle being chosen).
"""

import os
import subprocess

import mode9
from textscreen import PALETTE


class SceneError(RuntimeError):
    pass


def render(fb):
    """A frame buffer as the emulators show it: 640 x 400 RGB bytes."""
    out = bytearray()
    for y in range(200):
        line = bytearray()
        for x in range(320):
            line += PALETTE[mode9.fb_pixel(fb, x, y)] * 2
        out += line * 2
    return bytes(out)


CROSSHAIR = [(0, -2), (0, -1), (-2, 0), (-1, 0), (1, 0), (2, 0), (0, 1), (0, 2)]


def with_crosshair(fb, x, y):
    """The frame buffer with the cross-hair at x, y: its eight pixels (those on
    the screen) XOR 15."""
    out = bytearray(fb)
    for dx, dy in CROSSHAIR:
        px, py = x + dx, y + dy
        if 0 <= px < 320 and 0 <= py < 200:
            out[mode9.fb_offset(px, py)] ^= 0x0F if px & 1 else 0xF0
    return bytes(out)


def with_selection(fb, first, second):
    """The frame buffer while the second corner is chosen: the cross-hair at
    SECOND and the outline of the rectangle from FIRST, each edge pixel XOR
    15 once, the cross-hair's 5 x 5 plus (centre included) left out."""
    out = bytearray(with_crosshair(fb, *second))
    (x1, y1), (x2, y2) = first, second
    for y in range(y1, y2 + 1):
        for x in range(x1, x2 + 1):
            edge = x in (x1, x2) or y in (y1, y2)
            under_plus = (y == y2 and x >= x2 - 2) or (x == x2 and y >= y2 - 2)
            if edge and not under_plus:
                out[mode9.fb_offset(x, y)] ^= 0x0F if x & 1 else 0xF0
    return bytes(out)


class Scene:
    """SHOW9's scene in work/: fb (the 32 KB frame buffer file), png (the
    frame as the emulators show it), pixels (the frame buffer's bytes) and
    rgb (the frame's bytes, as Emulator.frame() gives them)."""

    def __init__(self, fbtool, work):
        self.fbtool = fbtool
        self.work = work
        os.makedirs(work, exist_ok=True)
        self.fb = os.path.join(work, "scene.fb")
        self.png = os.path.join(work, "scene.png")
        self._tool("scene", self.fb)
        self._tool("png", self.fb, self.png)
        self.pixels = mode9.read_fb(self.fb)
        self._rgb = None

    def _tool(self, *args):
        r = subprocess.run([self.fbtool] + [str(a) for a in args], capture_output=True, text=True)
        if r.returncode != 0:
            what = " ".join(map(str, args))
            raise SceneError("fbtool %s failed (%d): %s" % (what, r.returncode, (r.stderr + r.stdout).strip()))

    @property
    def rgb(self):
        if self._rgb is None:
            self._rgb = render(self.pixels)
        return self._rgb

    def cut_file(self, x1, y1, x2, y2):
        """The clip of the rectangle (corners included) as GETPIC makes it:
        the path of its .GRA file."""
        out = os.path.join(self.work, "cut-%d-%d-%d-%d.gra" % (x1, y1, x2, y2))
        self._tool("gra", self.fb, x1, y1, x2, y2, out)
        return out

    def cut(self, x1, y1, x2, y2):
        """The bytes of that clip."""
        with open(self.cut_file(x1, y1, x2, y2), "rb") as f:
            return f.read()

    def whole(self):
        """The clip of the whole screen (what D at the cross-hair gives)."""
        return self.cut(0, 0, 319, 199)

    def shown(self, gra, name):
        """The PNG of what a viewer shows of the clip file gra (PUTPIC at 0, 0
        on a cleared screen), in work/name.png."""
        fb = os.path.join(self.work, name + ".fb")
        png = os.path.join(self.work, name + ".png")
        self._tool("put", gra, fb)
        self._tool("png", fb, png)
        return png
