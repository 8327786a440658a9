// SPDX-License-Identifier: MIT
// The cross-hair and the outline: the pixels they change at every edge and
// corner, the key table with its clamps and the first-corner bound, and the
// screen left as it was.
#include "pixor_fixture.h"

#include "common/console.h"

namespace pixortest {
namespace {

using PixelSet = std::set<std::pair<int, int>>;

// The plus sign of a point: arms of two pixels, centre left out, only what
// lies on the screen.
PixelSet plus(int x, int y)
{
    PixelSet s;
    for (int d : {-2, -1, 1, 2}) {
        if (x + d >= 0 && x + d <= 319) s.insert({x + d, y});
        if (y + d >= 0 && y + d <= 199) s.insert({x, y + d});
    }
    return s;
}

PixelSet changed(const std::string& before, const uint8_t* fb)
{
    PixelSet s;
    const uint8_t* b = (const uint8_t*)before.data();
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            if (pixel(b, x, y) != pixel(fb, x, y)) s.insert({x, y});
    return s;
}

class Crosshair : public PixorTest {
protected:
    void SetUp() override
    {
        PixorTest::SetUp();
        plat::video_set_mode(9);
    }
};

TEST_F(Crosshair, EveryEdgeClassDrawsExactlyThePartOnTheScreen)
{
    const int xs[] = {0, 1, 2, 3, 160, 161, 316, 317, 318, 319};
    const int ys[] = {0, 1, 2, 100, 197, 198, 199};
    for (int x : xs)
        for (int y : ys) {
            uint8_t* fb = vm::framebuffer();
            std::memset(fb, 0, 0x8000);
            DRAWCROSSHAIR((int16_t)x, (int16_t)y);
            const PixelSet want = plus(x, y);
            EXPECT_EQ(changed(std::string(0x8000, '\0'), fb), want) << "at " << x << "," << y;
            for (const auto& px : want) EXPECT_EQ(pixel(fb, px.first, px.second), 15);
            // nothing in the bytes of a bank past its 50 rows either
            for (int b = 0; b < 4; ++b)
                for (int o = 50 * mode9::LINEBYTES; o < mode9::BANKSIZE; ++o) EXPECT_EQ(fb[b * mode9::BANKSIZE + o], 0);
        }
}

// The outline: the rectangle's edge pixels, each once, without the
// cross-hair's 5 x 5 plus at the second corner; a table of first corners at
// the edges and corners of the screen, and rectangles of one pixel wide or
// high, up to the whole screen.
PixelSet outline(int x1, int y1, int x2, int y2)
{
    PixelSet s;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) {
            const bool edge = x == x1 || x == x2 || y == y1 || y == y2;
            const bool underplus = (y == y2 && x >= x2 - 2) || (x == x2 && y >= y2 - 2);
            if (edge && !underplus) s.insert({x, y});
        }
    return s;
}

TEST_F(Crosshair, OutlineChangesEachEdgePixelOnce)
{
    const struct {
        int x1, y1, x2, y2;
    } cases[] = {
        {0, 0, 319, 199}, {0, 0, 0, 0},       {319, 199, 319, 199}, {0, 199, 319, 199}, {319, 0, 319, 199},
        {10, 20, 10, 20}, {10, 20, 11, 20},   {10, 20, 12, 20},     {10, 20, 13, 20},   {10, 20, 200, 20},
        {10, 20, 10, 21}, {10, 20, 10, 23},   {10, 20, 10, 150},    {10, 20, 11, 21},   {10, 20, 13, 23},
        {0, 100, 5, 104}, {1, 1, 318, 198},   {318, 10, 319, 11},   {3, 197, 7, 199},   {100, 50, 264, 184},
        {2, 2, 317, 197}, {160, 0, 161, 199}, {0, 50, 319, 51},
    };
    uint8_t* fb = mode9();
    const std::string before = fbcopy();
    for (const auto& c : cases) {
        const CORNER first{(int16_t)c.x1, (int16_t)c.y1};
        DRAWOUTLINE(first, (int16_t)c.x2, (int16_t)c.y2);
        const PixelSet want = outline(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(changed(before, fb), want) << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
        for (const auto& px : want)
            EXPECT_EQ(pixel(fb, px.first, px.second), pixel((const uint8_t*)before.data(), px.first, px.second) ^ 15);
        // with the cross-hair every pixel of the rectangle's edge and of the
        // plus is changed exactly once: nothing cancels
        DRAWCROSSHAIR((int16_t)c.x2, (int16_t)c.y2);
        PixelSet both = want;
        for (const auto& px : plus(c.x2, c.y2)) EXPECT_TRUE(both.insert(px).second) << "drawn twice";
        EXPECT_EQ(changed(before, fb), both);
        DRAWCROSSHAIR((int16_t)c.x2, (int16_t)c.y2);
        DRAWOUTLINE(first, (int16_t)c.x2, (int16_t)c.y2);
        EXPECT_EQ(fbcopy(), before) << "drawing twice restores the screen";
    }
}

// While the second corner is chosen, the outline is on the screen with the
// cross-hair at every key wait, and follows every move.
TEST_F(Crosshair, OutlineFollowsTheSecondCorner)
{
    uint8_t* fb = mode9();
    const std::string before = fbcopy();
    const CORNER first{50, 40};
    const std::vector<int> keys = {KEYRIGHT, KEYDOWN, 392, KEYCTRLRIGHT, 406, KEYLEFT, KEYENTER};
    const std::vector<std::pair<int, int>> at = {{50, 40},  {51, 40},   {51, 41},  {56, 41},
                                                 {319, 41}, {319, 199}, {318, 199}};
    size_t next = 0;
    vm::on_key_wait([&] {
        if (next >= keys.size()) return;
        PixelSet want = outline(first.X, first.Y, at[next].first, at[next].second);
        for (const auto& px : plus(at[next].first, at[next].second)) want.insert(px);
        EXPECT_EQ(changed(before, fb), want) << "wait " << next;
        vm::key(keys[next++]);
    });
    int16_t x = 50, y = 40;
    EXPECT_EQ(MOVECROSSHAIR(x, y, &first), ' ');
    vm::on_key_wait(nullptr);
    EXPECT_EQ(next, keys.size());
    EXPECT_EQ(fbcopy(), before) << "nothing left on return";
}

TEST_F(Crosshair, PixelsChangedAtTheCornersAndTheCentre)
{
    struct {
        int x, y;
        PixelSet want;
    } cases[] = {
        {0, 0, {{1, 0}, {2, 0}, {0, 1}, {0, 2}}},
        {319, 199, {{317, 199}, {318, 199}, {319, 197}, {319, 198}}},
        {160, 100, {{158, 100}, {159, 100}, {161, 100}, {162, 100}, {160, 98}, {160, 99}, {160, 101}, {160, 102}}},
    };
    uint8_t* fb = mode9();
    const std::string before = fbcopy();
    for (const auto& c : cases) {
        DRAWCROSSHAIR((int16_t)c.x, (int16_t)c.y);
        EXPECT_EQ(changed(before, fb), c.want) << "at " << c.x << "," << c.y;
        for (const auto& px : c.want)
            EXPECT_EQ(pixel(fb, px.first, px.second), pixel((const uint8_t*)before.data(), px.first, px.second) ^ 15);
        DRAWCROSSHAIR((int16_t)c.x, (int16_t)c.y);
        EXPECT_EQ(fbcopy(), before) << "drawing twice restores the screen";
    }
}

struct MoveCase {
    int x, y;   // start
    bool first; // first corner fixed at (100, 50)
    int key;
    int wantx, wanty;
};

void PrintTo(const MoveCase& c, std::ostream* os)
{
    *os << "key " << c.key << " at " << c.x << "," << c.y << (c.first ? " after a first corner" : "");
}

class Moves : public Crosshair, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(Moves, KeyMovesAndClamps)
{
    const MoveCase& c = GetParam();
    mode9();
    const std::string before = fbcopy();
    int16_t x = (int16_t)c.x, y = (int16_t)c.y;
    const CORNER first{100, 50};
    vm::key(c.key);
    vm::key(KEYENTER);
    EXPECT_EQ(MOVECROSSHAIR(x, y, c.first ? &first : nullptr), ' ');
    EXPECT_EQ(x, c.wantx);
    EXPECT_EQ(y, c.wanty);
    EXPECT_EQ(fbcopy(), before) << "no cross-hair left on the screen";
}

INSTANTIATE_TEST_SUITE_P(Crosshair, Moves,
                         ::testing::Values(
                             // one pixel, five pixels, to the edge, no first corner
                             MoveCase{160, 100, false, KEYUP, 160, 99}, MoveCase{160, 100, false, KEYDOWN, 160, 101},
                             MoveCase{160, 100, false, KEYLEFT, 159, 100},
                             MoveCase{160, 100, false, KEYRIGHT, 161, 100}, MoveCase{160, 100, false, 389, 160, 95},
                             MoveCase{160, 100, false, 390, 160, 105}, MoveCase{160, 100, false, 391, 155, 100},
                             MoveCase{160, 100, false, 392, 165, 100}, MoveCase{160, 100, false, 400, 160, 0},
                             MoveCase{160, 100, false, 406, 160, 199}, MoveCase{160, 100, false, KEYCTRLLEFT, 0, 100},
                             MoveCase{160, 100, false, KEYCTRLRIGHT, 319, 100},
                             // clamps at the screen's edges
                             MoveCase{0, 100, false, KEYLEFT, 0, 100}, MoveCase{3, 100, false, 391, 0, 100},
                             MoveCase{317, 100, false, 392, 319, 100}, MoveCase{319, 100, false, KEYRIGHT, 319, 100},
                             MoveCase{160, 199, false, KEYDOWN, 160, 199}, MoveCase{160, 197, false, 390, 160, 199},
                             MoveCase{160, 0, false, KEYUP, 160, 0}, MoveCase{160, 2, false, 389, 160, 0},
                             // the first corner at (100, 50) bounds left and up moves only
                             MoveCase{100, 60, true, KEYLEFT, 100, 60}, MoveCase{150, 60, true, KEYCTRLLEFT, 100, 60},
                             MoveCase{103, 60, true, 391, 100, 60}, MoveCase{150, 120, true, 400, 150, 50},
                             MoveCase{150, 52, true, 389, 150, 50}, MoveCase{150, 50, true, KEYUP, 150, 50},
                             MoveCase{101, 60, true, KEYLEFT, 100, 60}, MoveCase{150, 60, true, KEYCTRLRIGHT, 319, 60},
                             MoveCase{150, 60, true, 406, 150, 199}, MoveCase{100, 50, true, KEYRIGHT, 101, 50},
                             MoveCase{100, 50, true, KEYDOWN, 100, 51}, MoveCase{317, 60, true, 392, 319, 60},
                             // keys that only redraw
                             MoveCase{150, 60, true, 'D', 150, 60}, MoveCase{150, 60, true, 'd', 150, 60},
                             MoveCase{150, 60, false, 'x', 150, 60}, MoveCase{150, 60, false, KEYPGUP, 150, 60},
                             MoveCase{150, 60, false, 256 + 59, 150, 60})); // F1

TEST_F(Crosshair, EndingKeys)
{
    struct {
        int key;
        bool first;
        char result;
    } cases[] = {
        {KEYENTER, false, ' '}, {KEYENTER, true, ' '}, {'R', false, 'R'},    {'r', true, 'R'},
        {'D', false, 'D'},      {'d', false, 'D'},     {KEYESC, false, 'E'}, {KEYESC, true, 'E'},
    };
    mode9();
    const std::string before = fbcopy();
    const CORNER first{10, 10};
    for (const auto& c : cases) {
        int16_t x = 20, y = 20;
        vm::key(c.key);
        EXPECT_EQ(MOVECROSSHAIR(x, y, c.first ? &first : nullptr), c.result) << c.key;
        EXPECT_EQ(x, 20);
        EXPECT_EQ(y, 20);
        EXPECT_EQ(fbcopy(), before);
    }
}

TEST_F(Crosshair, ShownAtEveryKeyWaitAndGoneOnReturn)
{
    uint8_t* fb = mode9();
    const std::string before = fbcopy();
    const std::vector<int> keys = {KEYCTRLLEFT,  400, KEYRIGHT, KEYDOWN, 392, 390,
                                   KEYCTRLRIGHT, 406, KEYLEFT,  KEYUP,   'x', KEYENTER};
    const std::vector<std::pair<int, int>> at = {{50, 60}, {0, 60},  {0, 0},     {1, 0},     {1, 1},     {6, 1},
                                                 {6, 6},   {319, 6}, {319, 199}, {318, 199}, {318, 198}, {318, 198}};
    size_t next = 0;
    std::vector<std::string> faults;
    vm::on_key_wait([&] {
        if (next >= keys.size()) return;
        const PixelSet want = plus(at[next].first, at[next].second);
        if (changed(before, fb) != want)
            faults.push_back("wait " + std::to_string(next) + ": cross-hair not at " + std::to_string(at[next].first) +
                             "," + std::to_string(at[next].second));
        vm::key(keys[next++]);
    });
    int16_t x = 50, y = 60;
    EXPECT_EQ(MOVECROSSHAIR(x, y, nullptr), ' ');
    EXPECT_EQ(next, keys.size());
    EXPECT_TRUE(faults.empty()) << faults.front();
    EXPECT_EQ(x, 318);
    EXPECT_EQ(y, 198);
    EXPECT_EQ(fbcopy(), before);
}

} // namespace
} // namespace pixortest
