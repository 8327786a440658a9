// SPDX-License-Identifier: MIT
// Escape text for the terminal: the 80 x 25 text screen in the 16 colours
// (ANSI SGR) with code page 437 glyphs, and the Mode 9 frame buffer in 24-bit
// colour half blocks, two pixel rows to a cell.
#pragma once
#include "platform/hostcore/textscreen.h"

#include <stdint.h>
#include <string>

namespace term {

enum { COLS = textscreen::COLS, ROWS = textscreen::ROWS };

typedef textscreen::Cell TextCell;
typedef textscreen::Cells TextScreen;

// SGR parameters for a text colour 0..15 on a background 0..7.
std::string sgr(uint8_t fg, uint8_t bg);

// Brings a terminal that shows SHOWN to NOW: the cells that differ (every
// cell when FULL), clipped to a terminal of TERMCOLS x TERMROWS. SHOWN is
// updated. Leaves the attributes at their defaults; the cursor is the
// caller's to place.
std::string draw_text(const TextScreen& now, TextScreen& shown, bool full, int termcols, int termrows);

// Size of the picture in half-block pixels for a terminal of that many
// cells: the largest with Mode 9's 320 x 200 proportions that fits.
struct Fit {
    int width, height;
};
Fit fit_picture(int termcols, int termrows);

// The RGB a picture pixel gets: the mean of the Mode 9 pixels it covers
// (exactly one pixel at full size and above).
struct Colour {
    uint8_t r, g, b;
};
Colour picture_pixel(const uint8_t* fb, const Fit& fit, int x, int y);

// Clears the terminal and draws the frame buffer from its top-left cell.
std::string draw_picture(const uint8_t* fb, int termcols, int termrows);

} // namespace term
