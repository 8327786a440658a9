// The cross-hair: a plus sign of 5 x 5 pixels around the point, centre left
// out, drawn by XOR with colour 15. For every pair of column and row class
// there is a picture already cut to the part that lies on the screen, so
// drawing needs no clipping and no copy of the screen.
#include "pixor/pixor.h"
#include "common/console.h"

namespace {

enum { MAXX = 319, MAXY = 199 };

struct XHAIRPIC {
    uint8_t B[4 + 5 * 3];
};

// Arm lengths (before, after the point) of each class.
constexpr int ARMS[5][2] = {{0, 2}, {1, 2}, {2, 2}, {2, 1}, {2, 0}};

constexpr XHAIRPIC CUT(int CC, int RC)
{
    XHAIRPIC p{};
    const int left = ARMS[CC][0], w = left + 1 + ARMS[CC][1];
    const int up = ARMS[RC][0], h = up + 1 + ARMS[RC][1];
    const int rowbytes = (w + 1) / 2;
    p.B[0] = (uint8_t)(4 * w);
    p.B[2] = (uint8_t)h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((y == up) != (x == left))
                p.B[4 + y * rowbytes + x / 2] |= (uint8_t)(x % 2 == 0 ? 0xF0 : 0x0F);
    return p;
}

constexpr XHAIRPIC CROSSHAIRS[5][5] = {
    {CUT(0, 0), CUT(0, 1), CUT(0, 2), CUT(0, 3), CUT(0, 4)},
    {CUT(1, 0), CUT(1, 1), CUT(1, 2), CUT(1, 3), CUT(1, 4)},
    {CUT(2, 0), CUT(2, 1), CUT(2, 2), CUT(2, 3), CUT(2, 4)},
    {CUT(3, 0), CUT(3, 1), CUT(3, 2), CUT(3, 3), CUT(3, 4)},
    {CUT(4, 0), CUT(4, 1), CUT(4, 2), CUT(4, 3), CUT(4, 4)},
};

int edgeclass(int16_t V, int16_t MAX)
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
    return CROSSHAIRS[COLCLASS][ROWCLASS_].B;
}

void DRAWCROSSHAIR(int16_t X, int16_t Y)
{
    PUTPIC(CROSSHAIRPICTURE(COLUMNCLASS(X), ROWCLASS(Y)), X > 2 ? X - 2 : 0, Y > 2 ? Y - 2 : 0);
}

char MOVECROSSHAIR(int16_t& X, int16_t& Y, const CORNER* FIRST)
{
    enum { STAY, RIGHTWARD, LEFTWARD, UPWARD, DOWNWARD };
    DRAWCROSSHAIR(X, Y);
    for (;;) {
        const int16_t K = GETKEY();
        DRAWCROSSHAIR(X, Y);
        int way = STAY;
        switch (K) {
        case KEYENTER: return ' ';
        case 'R': case 'r': return 'R';
        case 'D': case 'd':
            if (!FIRST) return 'D';
            break;
        case KEYUP: Y = (int16_t)(Y - 1); way = UPWARD; break;
        case KEYDOWN: Y = (int16_t)(Y + 1); way = DOWNWARD; break;
        case KEYLEFT: X = (int16_t)(X - 1); way = LEFTWARD; break;
        case KEYRIGHT: X = (int16_t)(X + 1); way = RIGHTWARD; break;
        case 389: Y = (int16_t)(Y - 5); way = UPWARD; break;
        case 390: Y = (int16_t)(Y + 5); way = DOWNWARD; break;
        case 391: X = (int16_t)(X - 5); way = LEFTWARD; break;
        case 392: X = (int16_t)(X + 5); way = RIGHTWARD; break;
        case 400: Y = 0; way = UPWARD; break;
        case 406: Y = MAXY; way = DOWNWARD; break;
        case KEYCTRLLEFT: X = 0; way = LEFTWARD; break;
        case KEYCTRLRIGHT: X = MAXX; way = RIGHTWARD; break;
        default: break;
        }
        switch (way) {
        case RIGHTWARD:
            if (X > MAXX) X = MAXX;
            break;
        case LEFTWARD:
            if (FIRST && X < FIRST->X) X = FIRST->X;
            if (X < 0) X = 0;
            break;
        case UPWARD:
            if (FIRST && Y < FIRST->Y) Y = FIRST->Y;
            if (Y < 0) Y = 0;
            break;
        case DOWNWARD:
            if (Y > MAXY) Y = MAXY;
            break;
        }
        DRAWCROSSHAIR(X, Y);
    }
}
