# SPDX-License-Identifier: MIT
"""Reading the text screen of DOSBox and DOSBox-X off a 640 x 400 frame.

The emulator's glyphs are learned at the start of a run (font_commands puts
every glyph on a cleared screen, learn_font reads them); a Font then reads a
row as text, and screen_mismatches / wait_text compare a frame, cell by cell,
with an expected Screen: the characters in their colours.

Import it with this folder on sys.path:
    sys.path.insert(0, <this folder>); import textscreen
"""
import os
import sys
import time

from dosbox import DOSBoxError, FRAME_W
import mode9

PALETTE = [bytes(c) for c in mode9.PALETTE]

# A text cell is 8 x 16 pixels of the 640 x 400 frame. DOSBox's glyphs are
# learned at the start of a run: GLYPHS.TXT, typed with TYPE on a cleared
# screen, holds every code from 33 to 254 but 127, GLYPH_ROW codes a row.

CELL_W, CELL_H = 8, 16
GLYPH_ROW = 64
GLYPH_CODES = [c for c in range(33, 255) if c != 127]
BLANKS = (0x00, 0x20, 0xFF)
# the blinking underline cursor: the cell's lowest pixel rows in its colour
CURSOR_ROWS = range(12, 16)


def glyph_file():
    rows = [bytes(GLYPH_CODES[i:i + GLYPH_ROW]) for i in range(0, len(GLYPH_CODES), GLYPH_ROW)]
    return b"\r\n".join(rows) + b"\r\n"


def cell_pixels(frame, col, row):
    """The 8 x 16 RGB triples of a cell (col, row from 1), row by row."""
    out = []
    for y in range(CELL_H):
        i = 3 * ((CELL_H * (row - 1) + y) * FRAME_W + CELL_W * (col - 1))
        line = frame[i:i + 3 * CELL_W]
        out.extend(line[k:k + 3] for k in range(0, 3 * CELL_W, 3))
    return out


class Font:
    """DOSBox's text glyphs: code -> tuple of 128 ink bits."""

    def __init__(self, frame):
        grey, black = PALETTE[7], PALETTE[0]
        self.masks = {c: tuple([0] * (CELL_W * CELL_H)) for c in BLANKS}
        for i, code in enumerate(GLYPH_CODES):
            px = cell_pixels(frame, 1 + i % GLYPH_ROW, 1 + i // GLYPH_ROW)
            if not set(px) <= {grey, black}:
                raise ValueError("glyph %d: colours other than the prompt's" % code)
            self.masks[code] = tuple(1 if p == grey else 0 for p in px)
        inked = [c for c in GLYPH_CODES if any(self.masks[c])]
        if len(inked) < len(GLYPH_CODES) - 2:
            raise ValueError("only %d of %d glyphs show ink" % (len(inked), len(GLYPH_CODES)))
        self.codes = {}
        for c, m in sorted(self.masks.items()):
            self.codes.setdefault(m, c)

    def cell_ok(self, px, ch, fg, bg):
        """Whether a cell's pixels are character ch in fg on bg (the cursor
        may cover the lowest rows in fg)."""
        fgc, bgc = PALETTE[fg], PALETTE[bg]
        mask = self.masks.get(ch)
        if mask is None:
            # a code not learned (arrows, control codes): its colours only
            seen = set(px)
            return seen <= {fgc, bgc} and (fg == bg or fgc in seen)
        for y in range(CELL_H):
            row = px[CELL_W * y:CELL_W * (y + 1)]
            want = [fgc if mask[CELL_W * y + x] and fg != bg else bgc for x in range(CELL_W)]
            if row != want and not (y in CURSOR_ROWS and row == [fgc] * CELL_W):
                return False
        return True

    def read(self, frame, row):
        """What a row shows, as text (? for a cell it cannot read)."""
        out = []
        for col in range(1, 81):
            px = cell_pixels(frame, col, row)
            colours = sorted(set(px))
            if len(colours) == 1:
                out.append(" ")
                continue
            ch = "?"
            if len(colours) == 2:
                for ink in colours:
                    m = tuple(1 if p == ink else 0 for p in px)
                    if all(m[CELL_W * y + x] == (y in CURSOR_ROWS)
                           for y in range(CELL_H) for x in range(CELL_W)):
                        ch = " "     # the cursor on a blank
                        break
                    if m in self.codes:
                        ch = bytes([self.codes[m]]).decode("cp437")
                        break
            out.append(ch)
        return "".join(out).rstrip()


class Screen:
    """An expected text screen: per row None (not checked) or 80 cells
    (code, fg, bg). New rows are blank (black)."""

    def __init__(self, rows=()):
        self.rows = [None] * 25
        for r in rows:
            self.blank(r)

    def blank(self, row):
        self.rows[row - 1] = [(0x20, 7, 0)] * 80

    def put(self, row, col, text, fg=7, bg=0):
        if self.rows[row - 1] is None:
            self.blank(row)
        cells = self.rows[row - 1]
        for i, b in enumerate(text.encode("cp437")):
            cells[col - 1 + i] = (b, fg, bg)
        return col + len(text)

    def box(self, text, frame):
        """BOX as the programs draw it: rows 1 to 3, text in white."""
        n = len(text)
        self.put(1, 1, "\u250c\u2500" + "\u2500" * n + "\u2500\u2510", frame)
        self.put(2, 1, "\u2502", frame)
        self.put(2, 2, " " + text + " ", 15)
        self.put(2, n + 4, "\u2502", frame)
        self.put(3, 1, "\u2514\u2500" + "\u2500" * n + "\u2500\u2518", frame)
        return self

    def text(self, row):
        cells = self.rows[row - 1]
        return None if cells is None else bytes(c for c, _, _ in cells).decode("cp437").rstrip()

    @staticmethod
    def from_cells(path):
        """A screen as ordex_e2e_tool writes it (read_cells)."""
        s = Screen()
        s.rows = read_cells(path)[1]
        return s


def read_cells(path):
    """A screen file of ordex_e2e_tool: a cursor line, then 25 rows of 80
    cells "CCFB" (hex code, foreground, background). Returns ((col, row) of
    the cursor or None when hidden, 25 rows of 80 (code, fg, bg))."""
    with open(path) as f:
        rows = f.read().splitlines()
    _, ccol, crow, cvis = rows[0].split()
    cursor = (int(ccol), int(crow)) if cvis == "1" else None
    cells = [[(int(row[4 * c:4 * c + 2], 16), int(row[4 * c + 2], 16), int(row[4 * c + 3], 16))
              for c in range(80)] for row in rows[1:26]]
    return cursor, cells


def screen_mismatches(font, frame, screen):
    """Rows that differ from the expected screen, each as a message."""
    bad = []
    for r, cells in enumerate(screen.rows, 1):
        if cells is None:
            continue
        cols = [c for c in range(1, 81)
                if not font.cell_ok(cell_pixels(frame, c, r), *cells[c - 1])]
        if cols:
            bad.append("row %d (columns %s) shows %r, expected %r"
                       % (r, ",".join(map(str, cols[:6])) + ("..." if len(cols) > 6 else ""),
                          font.read(frame, r), screen.text(r)))
    return bad


class StepFailed(Exception):
    pass


def font_commands(folder, on_drive=False):
    """Autoexec lines that show every glyph on a cleared screen (GLYPHS.TXT,
    written into folder, mounted as D:; with on_drive, folder is the drive C:
    itself, as for an emulator that mounts no other host folder); learn_font
    reads them after."""
    with open(os.path.join(folder, "GLYPHS.TXT"), "wb") as f:
        f.write(glyph_file())
    if on_drive:
        return ["@echo off", "cls", r"type C:\GLYPHS.TXT"]
    return ["@echo off", 'mount d "%s"' % folder, "cls", r"type D:\GLYPHS.TXT"]


def learn_font(box):
    """The Font of the glyph rows that font_commands put on the screen, once
    the next line (a prompt, PAUSE's text) shows under them."""
    rows = (len(GLYPH_CODES) + GLYPH_ROW - 1) // GLYPH_ROW
    box.wait_until(lambda: PALETTE[7] in cell_pixels(box.frame(), 1, rows + 1), 20,
                   "the glyph rows of GLYPHS.TXT")
    time.sleep(0.3)    # the rows below the first drawn: DOS's output gives no sign of its end
    return Font(box.frame())


def started(box):
    """Starts BOX (a run not yet entered) and returns the Font it shows; the
    run is ended again when that fails."""
    box.__enter__()
    try:
        return learn_font(box)
    except BaseException:
        box.__exit__(*sys.exc_info())
        raise


def wait_text(box, font, screen, what, timeout=15):
    """Waits until the screen is as expected; StepFailed with the rows that
    differ otherwise."""
    last = {}

    def ok():
        last["bad"] = screen_mismatches(font, box.frame(), screen)
        return not last["bad"]

    try:
        box.wait_until(ok, timeout, what, 0.15)
    except DOSBoxError:
        raise StepFailed("%s not on the screen:\n  %s" % (what, "\n  ".join(last.get("bad", []))))


def screen_rows(box, font):
    """The 25 rows of the text screen as the frame shows them (Font.read)."""
    f = box.frame()
    return [font.read(f, r) for r in range(1, 26)]


def wait_rows(box, font, *texts, timeout=20):
    """Waits until each text is a row of the screen (or, ending in "...",
    the start of one); returns the rows."""
    def ok():
        rows = screen_rows(box, font)
        return rows if all(any(r == t or (t.endswith("...") and r.startswith(t[:-3].rstrip())) for r in rows)
                           for t in texts) else None
    return box.wait_until(ok, timeout, "rows %s on the screen" % (texts,), 0.15)
