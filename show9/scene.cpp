// SPDX-License-Identifier: MIT
// The test scene, as a function of the pixel position, and its drawing.
#include "show9/scene.h"
#include "platform/platform.h"
#include "platform/mode9.h"

namespace {

// Colour bands, left to right from X = 2: band I has colour I. Odd and even
// widths, so that the edges fall on both nibbles of a byte.
const uint8_t BANDWIDTH[16] = {17, 22, 19, 18, 21, 20, 15, 24, 17, 22, 19, 18, 21, 20, 15, 24};

uint8_t bandcolour(int16_t X)
{
    int16_t x = 2;
    for (uint8_t i = 0; i < 16; ++i) {
        if (X < x + BANDWIDTH[i]) return i;
        x = (int16_t)(x + BANDWIDTH[i]);
    }
    return 0;
}

// Lines on dark grey: slopes 1, 2, 1/2, -1, a vertical pair on an odd and an
// even column and a horizontal line. (x, y) relative to the area's corner.
uint8_t lines(int16_t x, int16_t y)
{
    if (x == y) return 15;
    if (x == 2 * y) return 14;
    if (x == y / 2) return 13;
    if (x + y == 59) return 12;
    if (x == 59) return 11;
    if (x == 60) return 3;
    if (y == 29) return 7;
    return 8;
}

// Small squares: 9 x 9 in colour I with a frame in colour 15 - I, starting
// at odd and even columns in turn; below them 7 x 7 squares shifted by one.
uint8_t squares(int16_t X, int16_t Y)
{
    for (int16_t i = 0; i < 16; ++i) {
        int16_t x = (int16_t)(3 + 19 * i);
        if (Y >= 167 && Y <= 177 && X >= x && X <= x + 10) {
            bool edge = X == x || X == x + 10 || Y == 167 || Y == 177;
            return (uint8_t)(edge ? 15 - i : i);
        }
        x = (int16_t)(x + 5 + (i & 1));
        if (Y >= 181 && Y <= 187 && X >= x && X <= x + 6) return (uint8_t)((i + 5) & 15);
    }
    return 0;
}

} // namespace

uint8_t SCENEPIXEL(int16_t X, int16_t Y)
{
    if (X == 0 || X == mode9::MAXX || Y == 0 || Y == mode9::MAXY) return 15; // border
    if (Y == 198) return (uint8_t)((X / 5) & 15);                            // last bank's last line
    if (Y == 197) return (uint8_t)(((X + 1) / 3) & 15);
    if (X < 2 || X > 317 || Y < 2) return 0;
    if (Y <= 41) return bandcolour(X);                                 // colour bands
    if (Y >= 44 && Y <= 59) return (uint8_t)((Y + (X + 3) / 37) & 15); // one line per colour
    if (Y >= 62 && Y <= 101) {                                         // checkerboards
        if (X <= 51) return ((X + Y) & 1) ? 15 : 0;
        if (X >= 53 && X <= 102) return ((X + Y) & 1) ? 9 : 4;
        if (X >= 104 && X <= 153) return ((X / 3 + Y / 3) & 1) ? 10 : 5;
        if (X >= 155 && X <= 204) return ((X + Y / 2) & 1) ? 14 : 1;
        if (X >= 207 && X <= 316) return (uint8_t)((X ^ Y) & 15);
        return 0;
    }
    if (Y >= 104 && Y <= 163) {
        if (X <= 121) return lines((int16_t)(X - 2), (int16_t)(Y - 104));
        if (X >= 124) return (uint8_t)((3 * X + 5 * Y + (X * Y) / 7) & 15);
        return 0;
    }
    if (Y >= 167 && Y <= 187) return squares(X, Y);
    return 0;
}

void DRAWSCENE()
{
    plat::fbbyte* fb = plat::fb_map();
    for (int16_t y = 0; y < mode9::HEIGHT; ++y) {
        uint16_t o = (uint16_t)mode9::lineoffset(y);
        for (int16_t x = 0; x < mode9::WIDTH; x += 2, ++o)
            fb[o] = (uint8_t)((SCENEPIXEL(x, y) << 4) | SCENEPIXEL((int16_t)(x + 1), y));
    }
}
