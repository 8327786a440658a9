// SPDX-License-Identifier: MIT
// PICTEST.COM: GETPIC and both PUTPIC forms of the DOS build against a
// pixel-by-pixel model of the screen and the picture, in the emulated
// machine. The screen holds a fixed pattern (a hash of the offset); each
// case draws or takes a rectangle, checks every pixel of its lines and the
// lines above and below it, and puts the pattern back; every 64 cases and
// at the end the whole frame buffer must be the pattern again (nothing
// written elsewhere). PICTEST.TXT gets the first failures and then
// "cases N failures F".
#include "common/decimal.h"
#include "common/tgraph50.h"
#include "platform/platform.h"
#include "platform/mode9.h"

namespace {

enum { SENTINEL = 0xEE, MAXREPORT = 20, ROWS = 3, BUFBYTES = 4 + ROWS * 160 };

uint8_t PICTURE[BUFBYTES + 4];
uint8_t SOURCE[BUFBYTES];
plat::fbbyte* FB;
int16_t OUT;
uint16_t CASES, FAILURES;
uint32_t RANDOM = 1;

uint8_t random8()
{
    RANDOM = RANDOM * 1103515245u + 12345u;
    return (uint8_t)(RANDOM >> 16);
}

uint8_t pattern(uint16_t o)
{
    uint16_t h = (uint16_t)(o * 40503u);
    return (uint8_t)(h >> 8 ^ h ^ o >> 5);
}

uint16_t lineoffset(int y) { return (uint16_t)mode9::lineoffset(y); }

// Pixel x of line y on the pattern or the screen; x = 320 is the high nibble
// of the byte after the line.
int patternpixel(int x, int y)
{
    uint8_t b = pattern((uint16_t)(lineoffset(y) + x / 2));
    return x & 1 ? b & 15 : b >> 4;
}

int screenpixel(int x, int y)
{
    uint8_t b = FB[lineoffset(y) + x / 2];
    return x & 1 ? b & 15 : b >> 4;
}

int picturepixel(const uint8_t* pic, int W, int x, int y)
{
    uint8_t b = pic[4 + y * ((W + 1) / 2) + x / 2];
    return x & 1 ? b & 15 : b >> 4;
}

void restorelines(int y1, int y2)
{
    for (int y = y1; y <= y2; ++y)
        for (uint16_t o = lineoffset(y), e = (uint16_t)(o + 161); o < e; ++o) FB[o] = pattern(o);
}

void write(const char* s)
{
    int n = 0;
    while (s[n]) ++n;
    if (OUT >= 0) plat::f_write(OUT, s, (uint16_t)n);
}

void writenumber(int32_t v)
{
    char t[12];
    int n = DECIMAL(v, t);
    if (OUT >= 0) plat::f_write(OUT, t, (uint16_t)n);
}

void fail(const char* what, int X, int Y, int W, int H, const char* detail, int at, int got, int want)
{
    if (++FAILURES > MAXREPORT) return;
    write(what);
    write(" at ");
    writenumber(X);
    write(",");
    writenumber(Y);
    write(" size ");
    writenumber(W);
    write("x");
    writenumber(H);
    write(": ");
    write(detail);
    write(" ");
    writenumber(at);
    write(" is ");
    writenumber(got);
    write(", wanted ");
    writenumber(want);
    write("\r\n");
}

void checkget(int X, int Y, int W, int H)
{
    const uint16_t size = SIZEOFIMAGE((uint16_t)W, (uint16_t)H);
    for (int i = 0; i < 4; ++i) PICTURE[size + i] = SENTINEL;
    GETPIC(PICTURE, (int16_t)X, (int16_t)Y, (int16_t)(X + W - 1), (int16_t)(Y + H - 1));
    if ((PICTURE[0] | PICTURE[1] << 8) != 4 * W)
        fail("GETPIC", X, Y, W, H, "header width", 0, PICTURE[0] | PICTURE[1] << 8, 4 * W);
    if ((PICTURE[2] | PICTURE[3] << 8) != H)
        fail("GETPIC", X, Y, W, H, "header height", 0, PICTURE[2] | PICTURE[3] << 8, H);
    // the rectangle's pixels, and in an odd width's padding the pixel after
    // the row's last one
    const int padded = W + (W & 1);
    for (int r = 0; r < H; ++r)
        for (int i = 0; i < padded; ++i) {
            int got = picturepixel(PICTURE, W, i, r), want = patternpixel(X + i, Y + r);
            if (got != want) {
                fail("GETPIC", X, Y, W, H, i < W ? "pixel" : "padding of row", r * 1000 + i, got, want);
                return;
            }
        }
    for (int i = 0; i < 4; ++i)
        if (PICTURE[size + i] != SENTINEL)
            fail("GETPIC", X, Y, W, H, "byte after the picture", i, PICTURE[size + i], SENTINEL);
}

void checkput(bool XOR, int X, int Y, int W, int H)
{
    const int rowbytes = (W + 1) / 2;
    SOURCE[0] = (uint8_t)(4 * W);
    SOURCE[1] = (uint8_t)((4 * W) >> 8);
    SOURCE[2] = (uint8_t)H;
    SOURCE[3] = 0;
    for (int i = 0; i < rowbytes * H; ++i) SOURCE[4 + i] = random8();
    if (XOR)
        PUTPICXOR(SOURCE, (int16_t)X, (int16_t)Y);
    else
        PUTPICREPLACE(SOURCE, (int16_t)X, (int16_t)Y);
    const char* what = XOR ? "PUTPIC XOR" : "PUTPIC replace";
    const int y1 = Y > 0 ? Y - 1 : 0, y2 = Y + H < 200 ? Y + H : 199;
    for (int y = y1; y <= y2; ++y) {
        for (int x = 0; x <= 320; ++x) {
            int want = patternpixel(x, y);
            if (x >= X && x < X + W && y >= Y && y < Y + H) {
                int p = picturepixel(SOURCE, W, x - X, y - Y);
                want = XOR ? want ^ p : p;
            }
            int got = screenpixel(x, y);
            if (got != want) {
                fail(what, X, Y, W, H, "screen pixel", y * 1000 + x, got, want);
                restorelines(y1, y2);
                return;
            }
        }
    }
    restorelines(y1, y2);
}

void checkwhole()
{
    for (uint16_t o = 0; o < 0x8000; ++o)
        if (FB[o] != pattern(o)) {
            fail("frame buffer", 0, 0, 0, 0, "byte written outside the lines checked", o, FB[o], pattern(o));
            for (uint16_t k = 0; k < 0x8000; ++k) FB[k] = pattern(k);
            return;
        }
}

// Rows cross banks, start at each bank and end at line 199.
const int16_t YS[] = {0, 1, 2, 3, 49, 102, 197};

void check(int X, int W)
{
    const int Y = YS[CASES % 7], H = ROWS;
    checkget(X, Y, W, H);
    checkput(false, X, Y, W, H);
    checkput(true, X, Y, W, H);
    if (++CASES % 64 == 0) checkwhole();
}

} // namespace

void program_main()
{
    OUT = plat::f_create("PICTEST.TXT");
    SETCRTMODE(9, true);
    FB = plat::fb_map();
    for (uint16_t o = 0; o < 0x8000; ++o) FB[o] = pattern(o);

    for (int X = 0; X < 8; ++X) {
        for (int W = 1; W <= 40; ++W) check(X, W);            // every run length up to 20 bytes
        for (int W = 313 - X; W <= 320 - X; ++W) check(X, W); // the longest rows
    }
    for (int X = 312; X < 320; ++X)
        for (int W = 1; X + W <= 320; ++W) check(X, W);
    for (int X = 150; X < 152; ++X)
        for (int W = 60; W < 68; ++W) check(X, W);
    checkwhole();

    SETCRTMODE(3, true);
    write("cases ");
    writenumber(CASES);
    write(" failures ");
    writenumber(FAILURES);
    write("\r\n");
    if (OUT >= 0) plat::f_close(OUT);
}
