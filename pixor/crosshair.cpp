// SPDX-License-Identifier: MIT
// The cross-hair: a plus sign of 5 x 5 pixels around the point, centre left
// out, drawn by XOR with colour 15. For every pair of column and row class
// there is a picture already cut to the part that lies on the screen, so
// drawing needs no clipping and no copy of the screen. The 25 pictures are
// packed one after the other (a table of 25 full-size slots would waste a
// quarter of its bytes in the resident copy).
#include "pixor/pixor.h"
#include "common/console.h"

namespace {

enum { MAXX = 319, MAXY = 199 };

// Arm lengths (before, after the point) of each class.
constexpr int ARMS[5][2] = {{0, 2}, {1, 2}, {2, 2}, {2, 1}, {2, 0}};

constexpr int width(int C) { return ARMS[C][0] + 1 + ARMS[C][1]; }
constexpr int picturebytes(int CC, int RC) { return 4 + (width(CC) + 1) / 2 * width(RC); }

// Where the picture of a pair starts in the table: the 25 pictures follow
// each other without gaps, column class by column class.
constexpr int offset(int CC, int RC)
{
    int o = 0;
    for (int c = 0; c < 5; ++c)
        for (int r = 0; r < 5; ++r) {
            if (c == CC && r == RC) return o;
            o += picturebytes(c, r);
        }
    return o;
}
constexpr int TABLEBYTES = offset(5, 0);

struct XHAIRTABLE {
    uint8_t B[TABLEBYTES];
    uint16_t AT[5][5];
};

// Cuts the plus sign to the part on the screen for every pair of classes.
constexpr XHAIRTABLE CUTALL()
{
    XHAIRTABLE t{};
    for (int cc = 0; cc < 5; ++cc)
        for (int rc = 0; rc < 5; ++rc) {
            uint8_t* p = t.B + offset(cc, rc);
            t.AT[cc][rc] = (uint16_t)offset(cc, rc);
            const int left = ARMS[cc][0], w = width(cc);
            const int up = ARMS[rc][0], h = width(rc);
            const int rowbytes = (w + 1) / 2;
            p[0] = (uint8_t)(4 * w);
            p[2] = (uint8_t)h;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if ((y == up) != (x == left)) p[4 + y * rowbytes + x / 2] |= (uint8_t)(x % 2 == 0 ? 0xF0 : 0x0F);
        }
    return t;
}

constexpr XHAIRTABLE CROSSHAIRS = CUTALL();

__attribute__((noinline)) int edgeclass(int16_t V, int16_t MAX)
{
    if (V <= 1) return V;
    if (V >= MAX - 1) return 4 - (MAX - V);
    return 2;
}

} // namespace

int COLUMNCLASS(int16_t X) { return edgeclass(X, MAXX); }
int ROWCLASS(int16_t Y) { return edgeclass(Y, MAXY); }

const uint8_t* CROSSHAIRPICTURE(int COLCLASS, int ROWCLASS_)
{
    return CROSSHAIRS.B + CROSSHAIRS.AT[COLCLASS][ROWCLASS_];
}

void DRAWCROSSHAIR(int16_t X, int16_t Y)
{
    PUTPIC(CROSSHAIRS.B + CROSSHAIRS.AT[edgeclass(X, MAXX)][edgeclass(Y, MAXY)], X > 2 ? X - 2 : 0, Y > 2 ? Y - 2 : 0);
}

namespace {

// The moves: key code and step in X and Y. An edge key is a step longer than
// the screen; the bounds below bring it to the edge (or the first corner).
struct MOVE {
    int16_t KEY;
    int16_t DX, DY;
};
constexpr int16_t EDGE = 400;
constexpr MOVE MOVES[] = {
    {KEYUP, 0, -1},
    {KEYDOWN, 0, 1},
    {KEYLEFT, -1, 0},
    {KEYRIGHT, 1, 0},
    {KEYF11, 0, -5},
    {KEYF12, 0, 5},
    {KEYSHIFTF11, -5, 0},
    {KEYSHIFTF12, 5, 0},
    {KEYCTRLPADPLUS, 0, -EDGE},
    {KEYCTRLPADSTAR, 0, EDGE},
    {KEYCTRLLEFT, -EDGE, 0},
    {KEYCTRLRIGHT, EDGE, 0},
};

// One coordinate moved by D and brought back into range: not above MAX when
// moving up the scale; not below LOW (the first corner's, if any), then not
// below 0, when moving down.
__attribute__((noinline)) int16_t moved(int16_t V, int16_t D, const int16_t* LOW, int16_t MAX)
{
    if (D == 0) return V;
    V = (int16_t)(V + D);
    if (D > 0) {
        if (V > MAX) V = MAX;
    } else {
        if (LOW && V < *LOW) V = *LOW;
        if (V < 0) V = 0;
    }
    return V;
}

} // namespace

char MOVECROSSHAIR(int16_t& X, int16_t& Y, const CORNER* FIRST)
{
    for (;;) {
        DRAWCROSSHAIR(X, Y);
        const int16_t K = GETKEY();
        DRAWCROSSHAIR(X, Y);
        if (K == KEYENTER) return ' ';
        if (K == 'R' || K == 'r') return 'R';
        if ((K == 'D' || K == 'd') && !FIRST) return 'D';
        for (const MOVE& m : MOVES)
            if (m.KEY == K) {
                X = moved(X, m.DX, FIRST ? &FIRST->X : nullptr, MAXX);
                Y = moved(Y, m.DY, FIRST ? &FIRST->Y : nullptr, MAXY);
            }
    }
}
