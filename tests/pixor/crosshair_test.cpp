// SPDX-License-Identifier: MIT
// The cross-hair: its 25 pictures against the plus-sign definition, the
// pixels it changes, the key table with its clamps and the first-corner
// bound, and the screen left as it was.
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

TEST_F(Crosshair, TwoPicturesAreByteForByteAsDefined)
{
    const uint8_t inner[] = {0x14, 0,    5,    0,    0x00, 0xF0, 0x00, 0x00, 0xF0, 0x00,
                             0xFF, 0x0F, 0xF0, 0x00, 0xF0, 0x00, 0x00, 0xF0, 0x00};
    const uint8_t corner[] = {0x0C, 0, 3, 0, 0x0F, 0xF0, 0xF0, 0x00, 0xF0, 0x00};
    const uint8_t* p = CROSSHAIRPICTURE(2, 2);
    EXPECT_EQ(std::vector<uint8_t>(p, p + sizeof inner), std::vector<uint8_t>(inner, inner + sizeof inner));
    p = CROSSHAIRPICTURE(0, 0);
    EXPECT_EQ(std::vector<uint8_t>(p, p + sizeof corner), std::vector<uint8_t>(corner, corner + sizeof corner));
}

TEST_F(Crosshair, EveryEdgeClassDrawsExactlyThePartOnTheScreen)
{
    const int xs[] = {0, 1, 2, 160, 317, 318, 319};
    const int ys[] = {0, 1, 2, 100, 197, 198, 199};
    std::set<std::pair<int, int>> classes;
    for (int x : xs)
        for (int y : ys) {
            uint8_t* fb = vm::framebuffer();
            std::memset(fb, 0, 0x8000);
            DRAWCROSSHAIR((int16_t)x, (int16_t)y);
            const PixelSet want = plus(x, y);
            EXPECT_EQ(changed(std::string(0x8000, '\0'), fb), want) << "at " << x << "," << y;
            for (const auto& px : want) EXPECT_EQ(pixel(fb, px.first, px.second), 15);

            // The picture is cut to the covered columns and rows.
            const int cc = COLUMNCLASS((int16_t)x), rc = ROWCLASS((int16_t)y);
            classes.insert({cc, rc});
            const uint8_t* p = CROSSHAIRPICTURE(cc, rc);
            const int w = std::min(x + 2, 319) - std::max(x - 2, 0) + 1;
            const int h = std::min(y + 2, 199) - std::max(y - 2, 0) + 1;
            EXPECT_EQ(p[0] | (p[1] << 8), 4 * w) << "at " << x << "," << y;
            EXPECT_EQ(p[2] | (p[3] << 8), h) << "at " << x << "," << y;
            // Padding nibbles of odd widths are 0.
            if (w % 2) {
                for (int r = 0; r < h; ++r) EXPECT_EQ(p[4 + r * ((w + 1) / 2) + w / 2] & 0x0F, 0);
            }
        }
    EXPECT_EQ(classes.size(), 25u);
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
                             MoveCase{150, 60, false, KEYESC, 150, 60}, MoveCase{150, 60, false, 'x', 150, 60},
                             MoveCase{150, 60, false, KEYPGUP, 150, 60},
                             MoveCase{150, 60, false, 256 + 59, 150, 60})); // F1

TEST_F(Crosshair, EndingKeys)
{
    struct {
        int key;
        bool first;
        char result;
    } cases[] = {
        {KEYENTER, false, ' '}, {KEYENTER, true, ' '}, {'R', false, 'R'},
        {'r', true, 'R'},       {'D', false, 'D'},     {'d', false, 'D'},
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
