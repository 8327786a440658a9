// SPDX-License-Identifier: MIT
// The Mode 9 screen: its geometry, the one definition the programs draw by
// and the scripts read (e2e/mode9.py, web/clips.js), 320 x 200 pixels of 4
// bits in a 32 KB frame buffer (four banks of 2000h, line Y in bank Y mod 4
// at 160 * (Y div 4), two pixels a byte, the left one in the high nibble);
// and, as tests and tools model them, the 16 colours as the Tandy 1000
// shows them (components 00, 55, AA, FF; brown AA5500) and the pixels.
#pragma once
#include <stdint.h>

namespace mode9 {

struct RGB {
    uint8_t r, g, b;
};

inline constexpr RGB COLOURS[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

// A colour as 0xRRGGBB.
constexpr uint32_t rgb24(int c) { return (uint32_t)COLOURS[c].r << 16 | (uint32_t)COLOURS[c].g << 8 | COLOURS[c].b; }

enum {
    WIDTH = 320,
    HEIGHT = 200,
    PIXELBITS = 4,
    LINEBYTES = WIDTH * PIXELBITS / 8,
    BANKS = 4, // line Y in bank Y mod BANKS
    BANKSIZE = 0x2000,
    FBSIZE = BANKS * BANKSIZE,
    MAXX = WIDTH - 1,
    MAXY = HEIGHT - 1,
};

// Offset of line y's first byte, and of the byte holding pixel (x, y).
constexpr int lineoffset(int y) { return BANKSIZE * (y % BANKS) + LINEBYTES * (y / BANKS); }
constexpr int offset(int x, int y) { return lineoffset(y) + x / 2; }

inline uint8_t pixel(const uint8_t* fb, int x, int y)
{
    uint8_t b = fb[offset(x, y)];
    return (x & 1) ? (uint8_t)(b & 0x0F) : (uint8_t)(b >> 4);
}

inline void setpixel(uint8_t* fb, int x, int y, int c)
{
    uint8_t& b = fb[offset(x, y)];
    b = (x & 1) ? (uint8_t)((b & 0xF0) | (c & 15)) : (uint8_t)((b & 0x0F) | (c & 15) << 4);
}

} // namespace mode9
