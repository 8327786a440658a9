// SPDX-License-Identifier: MIT
// TGRAPH50 on the virtual machine's frame buffer: pictures, sizes, video
// mode and the machine test. Expected values come from a pixel-level model
// of the screen written independently of the byte-wise routines.
#include "common/tgraph50.h"
#include "platform/vm/vm.h"
#include "platform/platform.h"
#include "platform/mode9.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>
#include "common/machinecheck.h"

namespace {

typedef void (*putfn)(const uint8_t*, int16_t, int16_t);

using mode9::lineoffset;

uint8_t* fb() { return vm::framebuffer(); }

// Pixel x of line y; x = 320 is the high nibble of the byte after the line.
int pixel(int x, int y)
{
    uint8_t b = fb()[lineoffset(y) + x / 2];
    return x % 2 ? b & 15 : b >> 4;
}

void setpixel(int x, int y, int v)
{
    uint8_t& b = fb()[lineoffset(y) + x / 2];
    b = x % 2 ? (uint8_t)((b & 0xF0) | v) : (uint8_t)((b & 0x0F) | (v << 4));
}

std::vector<uint8_t> snapshot() { return std::vector<uint8_t>(fb(), fb() + 0x8000); }

void fillrandom(std::mt19937& rng)
{
    for (int i = 0; i < 0x8000; ++i) fb()[i] = (uint8_t)rng();
}

// A picture from a W x H table of pixels, padding nibbles set to PAD.
std::vector<uint8_t> makepicture(int W, int H, const std::vector<int>& px, int PAD = 0)
{
    int rowbytes = (W + 1) / 2;
    std::vector<uint8_t> p(4 + rowbytes * H, 0);
    p[0] = (uint8_t)(4 * W);
    p[1] = (uint8_t)((4 * W) >> 8);
    p[2] = (uint8_t)H;
    p[3] = (uint8_t)(H >> 8);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W + (W % 2); ++x) {
            int v = x < W ? px[y * W + x] : PAD;
            uint8_t& b = p[4 + y * rowbytes + x / 2];
            b |= (uint8_t)(x % 2 ? v : v << 4);
        }
    return p;
}

std::vector<int> randompixels(std::mt19937& rng, int W, int H)
{
    std::vector<int> px(W * H);
    for (int& v : px) v = (int)(rng() & 15);
    return px;
}

// What GETPIC must produce: the rectangle's pixels, and in the padding
// nibble of an odd width the frame-buffer nibble after the row's last pixel.
std::vector<uint8_t> expectedgetpic(int X1, int Y1, int X2, int Y2)
{
    int W = X2 - X1 + 1, H = Y2 - Y1 + 1;
    std::vector<int> px;
    for (int y = Y1; y <= Y2; ++y)
        for (int x = X1; x <= X2; ++x) px.push_back(pixel(x, y));
    std::vector<uint8_t> p = makepicture(W, H, px);
    if (W % 2) {
        int rowbytes = (W + 1) / 2;
        for (int r = 0; r < H; ++r) p[4 + r * rowbytes + rowbytes - 1] |= (uint8_t)pixel(X2 + 1, Y1 + r);
    }
    return p;
}

// The frame buffer after drawing px at X, Y on the screen BEFORE, pixel by
// pixel: every byte outside the rectangle's pixels stays as it was.
std::vector<uint8_t> expecteddraw(const std::vector<uint8_t>& before, int X, int Y, int W, int H,
                                  const std::vector<int>& px, bool XOR)
{
    std::vector<uint8_t> saved = snapshot();
    std::memcpy(fb(), before.data(), 0x8000);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            int v = px[y * W + x];
            setpixel(X + x, Y + y, XOR ? pixel(X + x, Y + y) ^ v : v);
        }
    std::vector<uint8_t> want = snapshot();
    std::memcpy(fb(), saved.data(), 0x8000);
    return want;
}

// Where two frame buffers differ, for failure messages.
std::string firstdifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i]) {
            char s[80];
            std::snprintf(s, sizeof s, "offset %04zX: %02X, wanted %02X", i, a[i], b[i]);
            return s;
        }
    return "none";
}

class Tgraph : public ::testing::Test {
protected:
    void SetUp() override { vm::reset(); }
    std::mt19937 rng{12345};
};

// ---- the picture layout --------------------------------------------------------

TEST_F(Tgraph, ThreeByTwoExampleIsItsEightBytes)
{
    const int px[] = {1, 2, 3, 4, 5, 6};
    for (int i = 0; i < 6; ++i) setpixel(i % 3, i / 3, px[i]);
    uint8_t buf[16];
    std::memset(buf, 0xEE, sizeof buf);
    GETPIC(buf, 0, 0, 2, 1);
    const uint8_t want[] = {0x0C, 0x00, 0x02, 0x00, 0x12, 0x30, 0x45, 0x60};
    EXPECT_EQ(0, std::memcmp(buf, want, 8));
    EXPECT_EQ(0xEE, buf[8]) << "wrote beyond the last row";

    // and the same bytes draw those pixels
    std::memset(fb(), 0, 0x8000);
    PUTPICREPLACE(want, 10, 20);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(px[i], pixel(10 + i % 3, 20 + i / 3)) << i;
    EXPECT_EQ(0, pixel(13, 20));
}

TEST_F(Tgraph, WholeScreenUndoesTheBankInterleave)
{
    fillrandom(rng);
    std::vector<uint8_t> buf(PICTUREBYTES + 16, 0xEE);
    GETPIC(buf.data(), 0, 0, 319, 199);
    EXPECT_EQ(1280, buf[0] | buf[1] << 8);
    EXPECT_EQ(200, buf[2] | buf[3] << 8);
    for (int y = 0; y < 200; ++y)
        ASSERT_EQ(0, std::memcmp(&buf[4 + 160 * y], fb() + lineoffset(y), 160)) << "line " << y;
    EXPECT_EQ(0xEE, buf[PICTUREBYTES]) << "wrote beyond 32004 bytes";
}

TEST_F(Tgraph, SinglePixelCarriesItsRightNeighbourInThePadding)
{
    setpixel(7, 0, 0xA);
    setpixel(8, 0, 0x5);
    setpixel(6, 0, 0xF);
    uint8_t buf[8];
    std::memset(buf, 0xEE, sizeof buf);
    GETPIC(buf, 7, 0, 7, 0);
    EXPECT_EQ(4, buf[0] | buf[1] << 8);
    EXPECT_EQ(1, buf[2] | buf[3] << 8);
    EXPECT_EQ(0xA5, buf[4]);
    EXPECT_EQ(0xEE, buf[5]);
}

struct Rect {
    int X1, Y1, X2, Y2;
};

// Odd and even left edges, odd and even widths, the right edge of the screen
// and every bank.
const Rect GETCASES[] = {
    {1, 0, 4, 0},         // odd X, even width: two bytes combined per output byte
    {3, 5, 5, 9},         // odd X, odd width
    {301, 190, 319, 199}, // odd X, odd width, X2 = 319: padding from the next line's byte
    {1, 0, 319, 199},     // odd X, the widest odd width
    {5, 3, 318, 7},       // odd X, even width, up to 318
    {0, 196, 319, 199},   // even X, full rows in all four banks
    {0, 0, 0, 199},       // even X, width 1
    {318, 0, 319, 3},     // even X at the right edge
    {8, 17, 40, 60},      // even X, odd width
    {319, 0, 319, 199},   // the last column: padding from after the line
};

TEST_F(Tgraph, GetpicMatchesThePixelModel)
{
    for (const Rect& r : GETCASES) {
        fillrandom(rng);
        std::vector<uint8_t> want = expectedgetpic(r.X1, r.Y1, r.X2, r.Y2);
        std::vector<uint8_t> buf(want.size() + 8, 0xEE);
        GETPIC(buf.data(), (int16_t)r.X1, (int16_t)r.Y1, (int16_t)r.X2, (int16_t)r.Y2);
        SCOPED_TRACE(testing::Message() << r.X1 << "," << r.Y1 << " - " << r.X2 << "," << r.Y2);
        EXPECT_EQ(0, std::memcmp(buf.data(), want.data(), want.size()));
        EXPECT_EQ(0xEE, buf[want.size()]) << "wrote beyond the last row";
    }
}

TEST_F(Tgraph, PaddingAtTheRightEdgeIsTheByteAfterTheLine)
{
    // X1 odd, odd width, X2 = 319: the padding nibble is the high nibble of
    // the frame-buffer byte at line offset + 160.
    for (int y = 0; y < 4; ++y) fb()[lineoffset(y) + 160] = (uint8_t)(0x10 * (y + 3) + 1);
    uint8_t buf[4 + 4 * 3];
    GETPIC(buf, 315, 0, 319, 3);
    EXPECT_EQ(20, buf[0] | buf[1] << 8);
    for (int y = 0; y < 4; ++y) EXPECT_EQ(y + 3, buf[4 + 3 * y + 2] & 15) << "row " << y;
}

// ---- drawing ------------------------------------------------------------------------

struct Draw {
    int X, Y, W, H;
};

const Draw DRAWCASES[] = {
    {0, 0, 1, 1},      {1, 0, 1, 1},       // 1 x 1 at even and odd X
    {2, 3, 2, 2},      {3, 3, 2, 2},       // one byte, two bytes
    {5, 10, 4, 3},                         // odd X, even width: both edge bytes split
    {6, 10, 5, 3},     {7, 10, 5, 3},      // odd width at even and odd X
    {1, 0, 319, 200},  {0, 0, 320, 200},   // whole screen and the widest at odd X
    {311, 196, 9, 4},  {310, 190, 10, 10}, // up to the right edge and line 199
    {100, 50, 33, 77}, {101, 51, 34, 78},
};

void drawcheck(putfn put, bool XOR, std::mt19937& rng)
{
    for (const Draw& d : DRAWCASES) {
        fillrandom(rng);
        std::vector<int> px = randompixels(rng, d.W, d.H);
        std::vector<uint8_t> pic = makepicture(d.W, d.H, px, (int)(rng() & 15));
        std::vector<uint8_t> before = snapshot();
        std::vector<uint8_t> want = expecteddraw(before, d.X, d.Y, d.W, d.H, px, XOR);
        put(pic.data(), (int16_t)d.X, (int16_t)d.Y);
        std::vector<uint8_t> got = snapshot();
        EXPECT_TRUE(got == want) << "at " << d.X << "," << d.Y << " size " << d.W << "x" << d.H << ": "
                                 << firstdifference(got, want);
    }
}

TEST_F(Tgraph, ReplaceChangesExactlyTheRectangle) { drawcheck(PUTPICREPLACE, false, rng); }
TEST_F(Tgraph, XorCombinesExactlyTheRectangle) { drawcheck(PUTPICXOR, true, rng); }

// Every nibble position at both ends of a line: X 0..7 and 312..319, widths
// 1..9 (as far as the line goes), rows crossing banks and ending at line 199,
// against the pixel model, for GETPIC and both PUTPIC forms.
TEST_F(Tgraph, EdgesOfTheLineMatchThePixelModel)
{
    std::vector<int> xs;
    for (int X = 0; X < 8; ++X) xs.push_back(X);
    for (int X = 312; X < 320; ++X) xs.push_back(X);
    for (int X : xs)
        for (int W = 1; W <= 9 && X + W <= 320; ++W)
            for (int Y : {1, 196}) {
                const int H = 4;
                SCOPED_TRACE(testing::Message() << "X " << X << " width " << W << " Y " << Y);
                fillrandom(rng);
                std::vector<uint8_t> want = expectedgetpic(X, Y, X + W - 1, Y + H - 1);
                std::vector<uint8_t> buf(want.size() + 4, 0xEE);
                GETPIC(buf.data(), (int16_t)X, (int16_t)Y, (int16_t)(X + W - 1), (int16_t)(Y + H - 1));
                EXPECT_EQ(0, std::memcmp(buf.data(), want.data(), want.size())) << "GETPIC";
                EXPECT_EQ(0xEE, buf[want.size()]) << "GETPIC wrote beyond the last row";

                std::vector<int> px = randompixels(rng, W, H);
                std::vector<uint8_t> pic = makepicture(W, H, px, (int)(rng() & 15));
                for (bool XOR : {false, true}) {
                    fillrandom(rng);
                    std::vector<uint8_t> before = snapshot();
                    (XOR ? PUTPICXOR : PUTPICREPLACE)(pic.data(), (int16_t)X, (int16_t)Y);
                    std::vector<uint8_t> got = snapshot();
                    std::vector<uint8_t> draw = expecteddraw(before, X, Y, W, H, px, XOR);
                    EXPECT_TRUE(got == draw)
                        << (XOR ? "PUTPIC XOR: " : "PUTPIC replace: ") << firstdifference(got, draw);
                }
            }
}

TEST_F(Tgraph, EdgeBytesKeepTheirOtherNibble)
{
    // Odd X, even width: the first byte keeps its high nibble, the last its
    // low nibble, in both forms.
    const std::vector<int> px(4 * 2, 0xF);
    std::vector<uint8_t> pic = makepicture(4, 2, px);
    for (putfn put : {PUTPICREPLACE, PUTPICXOR}) {
        std::memset(fb(), 0x00, 0x8000);
        for (int y = 0; y < 2; ++y)
            for (int i = 0; i < 3; ++i) fb()[lineoffset(40 + y) + 10 + i] = 0x66;
        put(pic.data(), 21, 40);
        for (int y = 0; y < 2; ++y) {
            const uint8_t* row = fb() + lineoffset(40 + y) + 10;
            EXPECT_EQ(put == PUTPICREPLACE ? 0x6F : 0x69, row[0]);
            EXPECT_EQ(put == PUTPICREPLACE ? 0xFF : 0x99, row[1]);
            EXPECT_EQ(put == PUTPICREPLACE ? 0xF6 : 0x96, row[2]);
            EXPECT_EQ(0, row[3]);
            EXPECT_EQ(0, row[-1]);
        }
    }
}

TEST_F(Tgraph, OnePixelTouchesOneNibble)
{
    const uint8_t pic[] = {4, 0, 1, 0, 0x9F}; // padding F must not show
    for (putfn put : {PUTPICREPLACE, PUTPICXOR}) {
        std::memset(fb(), 0x33, 0x8000);
        std::vector<uint8_t> before = snapshot();
        put(pic, 7, 9); // odd X: low nibble
        int o = lineoffset(9) + 3;
        EXPECT_EQ(put == PUTPICREPLACE ? 0x39 : 0x3A, fb()[o]);
        fb()[o] = 0x33;
        put(pic, 8, 9); // even X: high nibble
        o = lineoffset(9) + 4;
        EXPECT_EQ(put == PUTPICREPLACE ? 0x93 : 0xA3, fb()[o]);
        fb()[o] = 0x33;
        EXPECT_TRUE(snapshot() == before) << "another byte changed";
    }
}

TEST_F(Tgraph, LastLineIsInBankThree)
{
    const uint8_t pic[] = {8, 0, 1, 0, 0xAB};
    for (putfn put : {PUTPICREPLACE, PUTPICXOR}) {
        std::memset(fb(), 0, 0x8000);
        put(pic, 0, 199);
        EXPECT_EQ(0xAB, fb()[0x6000 + 49 * 160]);
        std::vector<uint8_t> after = snapshot();
        after[0x6000 + 49 * 160] = 0;
        EXPECT_TRUE(std::vector<uint8_t>(0x8000, 0) == after) << "another byte changed";
    }
    // four rows ending at 199: one in each bank, at 49 * 160
    const uint8_t tall[] = {8, 0, 4, 0, 0x11, 0x22, 0x33, 0x44};
    std::memset(fb(), 0, 0x8000);
    PUTPICREPLACE(tall, 0, 196);
    for (int bank = 0; bank < 4; ++bank) EXPECT_EQ(0x11 * (bank + 1), fb()[0x2000 * bank + 49 * 160]);
}

TEST_F(Tgraph, XorTwiceRestoresAndColourZeroLeavesTheScreen)
{
    for (const Draw& d : DRAWCASES) {
        fillrandom(rng);
        std::vector<uint8_t> before = snapshot();
        std::vector<int> px = randompixels(rng, d.W, d.H);
        std::vector<uint8_t> pic = makepicture(d.W, d.H, px, 0xF);
        PUTPICXOR(pic.data(), (int16_t)d.X, (int16_t)d.Y);
        PUTPICXOR(pic.data(), (int16_t)d.X, (int16_t)d.Y);
        EXPECT_TRUE(snapshot() == before) << d.X << "," << d.Y << " " << d.W << "x" << d.H;

        std::vector<uint8_t> black = makepicture(d.W, d.H, std::vector<int>(d.W * d.H, 0), 0xF);
        PUTPICXOR(black.data(), (int16_t)d.X, (int16_t)d.Y);
        EXPECT_TRUE(snapshot() == before) << "colour 0 changed the screen";
    }
}

TEST_F(Tgraph, PaddingNeverReachesTheScreen)
{
    for (putfn put : {PUTPICREPLACE, PUTPICXOR})
        for (int X : {10, 11})
            for (int W : {1, 3, 7}) {
                std::vector<int> px = randompixels(rng, W, 5);
                std::vector<uint8_t> a = makepicture(W, 5, px, 0x0);
                std::vector<uint8_t> b = makepicture(W, 5, px, 0xF);
                ASSERT_NE(a, b);
                fillrandom(rng);
                std::vector<uint8_t> before = snapshot();
                put(a.data(), (int16_t)X, 30);
                std::vector<uint8_t> viaA = snapshot();
                std::memcpy(fb(), before.data(), 0x8000);
                put(b.data(), (int16_t)X, 30);
                EXPECT_TRUE(snapshot() == viaA) << "X " << X << " width " << W;
            }
}

// GETPIC of a rectangle, then drawn by replacement at the same place on a
// cleared screen, gives back exactly that rectangle and nothing else.
TEST_F(Tgraph, RoundTripOfRandomRectangles)
{
    static uint8_t buf[PICTUREBYTES];
    for (int n = 0; n < 1500; ++n) {
        int X1 = (int)(rng() % 320), X2 = (int)(rng() % 320);
        int Y1 = (int)(rng() % 200), Y2 = (int)(rng() % 200);
        if (n % 5 == 0) X2 = X1; // narrow ones often
        if (X1 > X2) std::swap(X1, X2);
        if (Y1 > Y2) std::swap(Y1, Y2);
        fillrandom(rng);
        std::vector<uint8_t> screen = snapshot();
        GETPIC(buf, (int16_t)X1, (int16_t)Y1, (int16_t)X2, (int16_t)Y2);
        std::memset(fb(), 0, 0x8000);
        PUTPICREPLACE(buf, (int16_t)X1, (int16_t)Y1);
        std::vector<uint8_t> want(0x8000, 0);
        for (int y = Y1; y <= Y2; ++y)
            for (int x = X1; x <= X2; ++x) {
                int o = lineoffset(y) + x / 2;
                uint8_t mask = x % 2 ? 0x0F : 0xF0;
                want[o] = (uint8_t)(want[o] | (screen[o] & mask));
            }
        std::vector<uint8_t> got = snapshot();
        ASSERT_TRUE(got == want) << X1 << "," << Y1 << " - " << X2 << "," << Y2 << ": " << firstdifference(got, want);
    }
}

// ---- sizes --------------------------------------------------------------------------

TEST(Sizes, SizeOfImage)
{
    struct {
        uint16_t W, H, SIZE;
    } cases[] = {
        {320, 200, 32004}, {3, 2, 8},         {1, 1, 5},
        {2, 1, 5},         {319, 199, 31844}, {1000, 200, 34468}, // 100000 + 4 kept to 16 bits
    };
    for (auto& c : cases) EXPECT_EQ(c.SIZE, SIZEOFIMAGE(c.W, c.H)) << c.W << "x" << c.H;
}

TEST(Sizes, ClipSizeIgnoresCornerOrder)
{
    struct {
        int16_t X1, Y1, X2, Y2, SIZE;
    } cases[] = {
        {0, 0, 319, 199, 32004}, {319, 199, 0, 0, 32004}, {0, 199, 319, 0, 32004}, {5, 5, 5, 5, 5},
        {3, 4, 10, 20, 72},      {10, 20, 3, 4, 72},      {7, 0, 7, 0, 5},         {0, 0, 2, 1, 8},
    };
    for (auto& c : cases)
        EXPECT_EQ(c.SIZE, CLIPSIZE(c.X1, c.Y1, c.X2, c.Y2)) << c.X1 << "," << c.Y1 << " " << c.X2 << "," << c.Y2;
}

TEST_F(Tgraph, ClipSizeIsWhatGetpicWrites)
{
    static uint8_t buf[PICTUREBYTES + 8];
    for (const Rect& r : GETCASES) {
        std::memset(buf, 0xEE, sizeof buf);
        GETPIC(buf, (int16_t)r.X1, (int16_t)r.Y1, (int16_t)r.X2, (int16_t)r.Y2);
        int size = CLIPSIZE((int16_t)r.X2, (int16_t)r.Y2, (int16_t)r.X1, (int16_t)r.Y1);
        int W = (buf[0] | buf[1] << 8) / 4, H = buf[2] | buf[3] << 8;
        EXPECT_EQ(size, SIZEOFIMAGE((uint16_t)W, (uint16_t)H));
        EXPECT_EQ(0xEE, buf[size]);
        // the last byte of the last row is written: GETPIC never leaves 0xEE
        // there unless the screen holds it, and this one is blank
        EXPECT_EQ(0, buf[size - 1]);
    }
}

// ---- video mode ----------------------------------------------------------------------

TEST_F(Tgraph, SetCrtModeSetsBitSevenToKeepMemory)
{
    SETCRTMODE(9, false);
    SETCRTMODE(9, true);
    SETCRTMODE(3, true);
    SETCRTMODE(3, false);
    EXPECT_EQ((std::vector<uint8_t>{0x89, 0x09, 0x03, 0x83}), vm::mode_calls());
}

TEST_F(Tgraph, GetCrtModeReportsTheMode)
{
    EXPECT_EQ(3, GETCRTMODE());
    SETCRTMODE(9, true);
    EXPECT_EQ(9, GETCRTMODE());
    SETCRTMODE(3, false);
    EXPECT_EQ(3, GETCRTMODE());
}

// ---- the machine test ----------------------------------------------------------------

class Machine : public ::testing::Test {
protected:
    void SetUp() override
    {
        vm::reset();
        std::memset(vm::memory() + 0xF0000, 0, 0x10000); // no name anywhere
        vm::poke(0xFFFFE, 0xFF);
        vm::poke(0x413, 0x70);
    }
    void put(uint32_t addr, const char* s)
    {
        for (; *s; ++s) vm::poke(addr++, (uint8_t)*s);
    }
};

TEST_F(Machine, NameSearch)
{
    struct {
        uint32_t ADDR;
        const char* TEXT;
        bool FOUND;
    } cases[] = {
        {0xF8000, "andy", true}, // first bytes of the area
        {0xFFFFC, "andy", true}, // ends at the very last byte
        {0xFFFFB, "Tandy", true},  {0xFC000, "TANDY", true},
        {0xFC000, "tANDY", true},  {0xFC000, "Taandy", true}, // the scan goes on right after a failed hit
        {0xFC000, "aaandy", true}, {0xFC000, "anDY", false},  // mixed case among the last four
        {0xFC000, "AndY", false},  {0xFC000, "andY", false},
        {0xFC000, "and y", false}, {0xF7FFB, "Tandy", false}, // wholly below F8000h
        {0xF7FFE, "andy", false},                             // only its end inside the area
        {0xFFFFD, "and", false},                              // would run past the end of memory
    };
    for (auto& c : cases) {
        SetUp();
        put(c.ADDR, c.TEXT);
        if (c.ADDR == 0xFFFFD) vm::poke(0, 'y'); // what a wrap-around would find
        EXPECT_EQ(c.FOUND, CHECKFORTANDY()) << std::hex << c.ADDR << " " << c.TEXT;
    }
}

TEST_F(Machine, FullTest)
{
    struct {
        bool NAME;
        uint8_t ID, MEMORY;
        bool TANDY;
    } cases[] = {
        {true, 0xFF, 0x70, true},  // 624 KB
        {true, 0xFF, 0xF0, true},  // 496 KB
        {true, 0xFF, 0x80, false}, // 640 KB
        {true, 0xFF, 0x60, false}, // 608 KB (DOSBox)
        {true, 0xFE, 0x70, false}, {true, 0x00, 0x70, false}, {false, 0xFF, 0x70, false}, {false, 0xFE, 0x80, false},
    };
    for (auto& c : cases) {
        SetUp();
        if (c.NAME) put(0xFC000, "Tandy 1000");
        vm::poke(0xFFFFE, c.ID);
        vm::poke(0x413, c.MEMORY);
        EXPECT_EQ(c.TANDY, TANDY1000()) << c.NAME << " " << std::hex << (int)c.ID << " " << (int)c.MEMORY;
    }
}

TEST_F(Machine, FreshMachineIsATandy)
{
    vm::reset();
    EXPECT_TRUE(CHECKFORTANDY());
    EXPECT_TRUE(TANDY1000());
}

TEST(CommandLine, SkipSwitchIsTheWholeFirstParameter)
{
    struct {
        const char* TAIL;
        bool SKIP;
    } cases[] = {
        {"", false},      {" /T", true},  {" /t", true},   {"/T", true},     {"   /T  ", true},
        {" /T X", true},  {"\t/t", true}, {" /TX", false}, {" /T/X", false}, {" /", false},
        {" X /T", false}, {" /x", false}, {" -T", false},  {" T", false},    {" //T", false},
    };
    for (auto& c : cases) {
        vm::reset();
        vm::set_command_tail(c.TAIL);
        EXPECT_EQ(c.SKIP, SKIPMACHINECHECK()) << "'" << c.TAIL << "'";
    }
}

} // namespace
