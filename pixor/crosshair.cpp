// SPDX-License-Identifier: MIT
// The cross-hair and the selection's outline, drawn by XOR with colour 15
// straight into the frame buffer, so that drawing them again erases them
// and nothing of the screen is kept. The cross-hair is a plus sign of 5 x 5
// pixels around the point, centre left out; the outline runs round the
// rectangle from the first corner to the cross-hair, one pixel wide, each
// of its pixels changed once, and leaves out the cross-hair's 5 x 5 plus
// (centre included), so that the two never cancel each other.
#include "pixor/pixor.h"
#include "common/console.h"
#include "platform/mode9.h"

namespace {

using mode9::BANKSIZE;
using mode9::LINEBYTES;
using mode9::MAXX;
using mode9::MAXY;

// XOR with colour 15 of the pixels X1..X2 (X1 <= X2, both on the screen)
// of row Y: whole bytes at once, a nibble where a byte holds one pixel of
// the run.
__attribute__((noinline)) void XORRUN(int16_t X1, int16_t X2, int16_t Y)
{
    plat::fbbyte* const fb = plat::fb_map();
    uint16_t o = (uint16_t)(BANKSIZE * (Y & 3) + LINEBYTES * (Y >> 2) + (X1 >> 1));
    if (X1 & 1) {
        fb[o++] ^= 0x0F;
        ++X1;
    }
    for (; X1 < X2; X1 = (int16_t)(X1 + 2)) fb[o++] ^= 0xFF;
    if (X1 == X2) fb[o] ^= 0xF0;
}

// Row Y of the outline, X1..X2, without what the cross-hair at (CX, CY)
// covers: the runs all end at CX, at or above CY.
void OUTLINERUN(int16_t X1, int16_t X2, int16_t Y, int16_t CX, int16_t CY)
{
    const int16_t DY = (int16_t)(CY - Y);
    if (DY == 0 && X2 > CX - 3) X2 = (int16_t)(CX - 3);
    if (DY > 0 && DY <= 2 && X2 > CX - 1) X2 = (int16_t)(CX - 1);
    if (X1 <= X2) XORRUN(X1, X2, Y);
}

} // namespace

void DRAWCROSSHAIR(int16_t X, int16_t Y)
{
    // the row's five pixels on the screen, then the centre put back by a
    // second XOR in the column's loop
    XORRUN(X > 2 ? (int16_t)(X - 2) : 0, X < MAXX - 2 ? (int16_t)(X + 2) : (int16_t)MAXX, Y);
    for (int16_t R = (int16_t)(Y - 2); R <= Y + 2; ++R)
        if (R >= 0 && R <= MAXY) XORRUN(X, X, R);
}

void DRAWOUTLINE(const CORNER& FIRST, int16_t X, int16_t Y)
{
    OUTLINERUN(FIRST.X, X, FIRST.Y, X, Y);
    if (Y > FIRST.Y) OUTLINERUN(FIRST.X, X, Y, X, Y);
    for (int16_t R = (int16_t)(FIRST.Y + 1); R < Y; ++R) {
        OUTLINERUN(FIRST.X, FIRST.X, R, X, Y);
        if (X > FIRST.X) OUTLINERUN(X, X, R, X, Y);
    }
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

// The cross-hair, and with a first corner the outline too: drawn, or
// erased by drawing them again.
__attribute__((noinline)) static void DRAWSELECTION(int16_t X, int16_t Y, const CORNER* FIRST)
{
    DRAWCROSSHAIR(X, Y);
    if (FIRST) DRAWOUTLINE(*FIRST, X, Y);
}

char MOVECROSSHAIR(int16_t& X, int16_t& Y, const CORNER* FIRST)
{
    for (;;) {
        DRAWSELECTION(X, Y, FIRST);
        const int16_t K = GETKEY();
        DRAWSELECTION(X, Y, FIRST);
        if (K == KEYENTER) return ' ';
        if (K == KEYESC) return 'E';
        if (K == 'R' || K == 'r') return 'R';
        if ((K == 'D' || K == 'd') && !FIRST) return 'D';
        for (const MOVE& m : MOVES)
            if (m.KEY == K) {
                X = moved(X, m.DX, FIRST ? &FIRST->X : nullptr, MAXX);
                Y = moved(Y, m.DY, FIRST ? &FIRST->Y : nullptr, MAXY);
            }
    }
}
