// SPDX-License-Identifier: MIT
// The terminal backend without a terminal: key sequences to BIOS codes, code
// page 437 glyphs, and what the drawing code makes a terminal show (read
// back through a small terminal model).
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/term/cp437.h"
#include "platform/term/keys.h"
#include "platform/mode9.h"
#include "platform/term/render.h"

namespace {

using term::KeyDecoder;

std::vector<int> decode(const std::string& bytes, bool expire = false)
{
    KeyDecoder d;
    d.feed(bytes);
    if (expire) d.expire();
    return std::vector<int>(d.codes().begin(), d.codes().end());
}

struct Seq {
    const char* bytes;
    std::vector<int> codes;
};

TEST(Keys, TerminalSequencesGiveTheBiosCodes)
{
    const Seq table[] = {
        {"\x1b[A", {0, 72}},
        {"\x1b[B", {0, 80}},
        {"\x1b[D", {0, 75}},
        {"\x1b[C", {0, 77}},
        {"\x1bOA", {0, 72}},
        {"\x1bOB", {0, 80}}, // application cursor keys
        {"\x1b[5~", {0, 73}},
        {"\x1b[6~", {0, 81}},
        {"\x1b[H", {0, 71}},
        {"\x1bOH", {0, 71}},
        {"\x1b[1~", {0, 71}},
        {"\x1b[7~", {0, 71}},
        {"\x1b[F", {0, 79}},
        {"\x1bOF", {0, 79}},
        {"\x1b[4~", {0, 79}},
        {"\x1b[8~", {0, 79}},
        {"\x1b[2~", {0, 82}},
        {"\x1b[3~", {0, 83}},
        {"\x1b[1;5D", {0, 115}},
        {"\x1b[1;5C", {0, 116}}, // Ctrl-Left, Ctrl-Right
        {"\x1b[5;5~", {0, 132}},
        {"\x1b[6;5~", {0, 118}}, // Ctrl-PgUp, Ctrl-PgDn
        {"\x1bOP", {0, 59}},
        {"\x1bOS", {0, 62}},
        {"\x1b[[A", {0, 59}},
        {"\x1b[[E", {0, 63}},
        {"\x1b[15~", {0, 63}},
        {"\x1b[17~", {0, 64}},
        {"\x1b[21~", {0, 68}},
        {"\x1b[23~", {0, 133}},
        {"\x1b[24~", {0, 134}},
        {"\x1b[23;2~", {0, 135}},
        {"\x1b[Z", {0, 15}},
        {"\r", {13}},
        {"\n", {13}},
        {"\x7f", {8}},
        {"\b", {8}},
        {"\t", {9}},
        {"\x03", {term::KEYBREAK}},
        {"aZ5 .", {'a', 'Z', '5', ' ', '.'}},
        {"\xc3\xa9", {0x82}},
        {"\xe2\x94\x80", {196}},
        {"\xc3\x9f", {0xE1}}, // é ─ ß
        {"\xe2\x82\xac", {}}, // € has no code
        {"\x1b[?1;2c", {}},
        {"\x1b[200~", {}},
        {"\x1b[M", {}}, // replies and odd keys: nothing
        {"\x1b[A\x1b[6~q", {0, 72, 0, 81, 'q'}},
    };
    for (const Seq& s : table)
        EXPECT_EQ(decode(s.bytes), s.codes) << "bytes " << testing::PrintToString(std::string(s.bytes));
    EXPECT_EQ(decode(std::string("\0", 1)), (std::vector<int>{0, 3})); // Ctrl-@
}

TEST(Keys, LoneEscWaitsForTheRestAndIsEscWhenNothingCame)
{
    KeyDecoder d;
    d.feed("\x1b");
    EXPECT_TRUE(d.codes().empty());
    EXPECT_TRUE(d.holding());
    d.expire();
    EXPECT_EQ(std::vector<int>(d.codes().begin(), d.codes().end()), std::vector<int>{27});
    EXPECT_FALSE(d.holding());

    // Esc and a key at once; two Escs; Esc before a sequence.
    EXPECT_EQ(decode("\x1bq"), (std::vector<int>{27, 'q'}));
    EXPECT_EQ(decode("\x1b\x1b", true), (std::vector<int>{27, 27}));
    EXPECT_EQ(decode("\x1b\x1b[B"), (std::vector<int>{27, 0, 80}));
    // A sequence cut short is Esc and the bytes as typed.
    EXPECT_EQ(decode("\x1b[1;", true), (std::vector<int>{27, '[', '1', ';'}));
    EXPECT_EQ(decode("\x1bO", true), (std::vector<int>{27, 'O'}));
}

TEST(Keys, SequencesAndCharactersSplitOverReads)
{
    const std::string whole = "\x1b[6~\xe2\x94\x80\x1b[1;5Cx";
    for (size_t cut = 0; cut <= whole.size(); ++cut) {
        KeyDecoder d;
        d.feed(whole.substr(0, cut));
        d.feed(whole.substr(cut));
        EXPECT_EQ(std::vector<int>(d.codes().begin(), d.codes().end()), (std::vector<int>{0, 81, 196, 0, 116, 'x'}))
            << "cut at " << cut;
        EXPECT_FALSE(d.holding());
    }
}

TEST(Cp437, GlyphsOfTheScreenBytes)
{
    const struct {
        uint8_t c;
        uint32_t u;
    } table[] = {
        {218, 0x250C},  {196, 0x2500},  {191, 0x2510}, {179, 0x2502}, {192, 0x2514}, {217, 0x2518},  {24, 0x2191},
        {25, 0x2193},   {26, 0x2192},   {27, 0x2190},  {1, 0x263A},   {3, 0x2665},   {0, ' '},       {' ', ' '},
        {'A', 'A'},     {'~', '~'},     {127, 0x2302}, {0x80, 0xC7},  {0x82, 0xE9},  {0x9E, 0x20A7}, {0xB0, 0x2591},
        {0xDB, 0x2588}, {0xDF, 0x2580}, {0xE1, 0xDF},  {0xE3, 0x3C0}, {0xF8, 0xB0},  {0xFE, 0x25A0}, {0xFF, 0xA0},
    };
    for (auto& t : table) EXPECT_EQ(term::cp437_unicode(t.c), t.u) << "byte " << (int)t.c;
    EXPECT_EQ(term::cp437_utf8(218), "\xe2\x94\x8c");
    EXPECT_EQ(term::cp437_utf8('x'), "x");

    // Every byte has a glyph of its own (0 and the blank look alike), and
    // the typed characters come back as the bytes they show.
    std::set<uint32_t> seen;
    for (int c = 1; c < 256; ++c) {
        EXPECT_TRUE(seen.insert(term::cp437_unicode((uint8_t)c)).second) << "byte " << c;
        if (c >= 32 && c != 127) {
            EXPECT_EQ(term::unicode_cp437(term::cp437_unicode((uint8_t)c)), c);
        }
    }
    EXPECT_EQ(term::unicode_cp437(0x263A), -1); // symbols of the control range are not text
}

// ---- a small terminal: enough of ANSI to read back what was drawn -------------------

struct Shown {
    std::string ch = " ";
    int fg = -1, bg = -1; // 0..15 (ANSI order, bright + 8), 0x1000000 | RGB, -1 default
};

class Terminal {
public:
    Terminal(int cols, int rows) : cols_(cols), rows_(rows), cells_((size_t)cols * rows) {}
    const Shown& at(int col, int row) const { return cells_[(size_t)row * cols_ + col]; }
    int writes() const { return writes_; }

    void feed(const std::string& s)
    {
        size_t i = 0;
        while (i < s.size()) {
            unsigned char c = (unsigned char)s[i];
            if (c == 0x1b) {
                ASSERT_LT(i + 1, s.size());
                ASSERT_EQ(s[i + 1], '[') << "only CSI sequences are expected";
                size_t j = i + 2;
                while (j < s.size() && ((s[j] >= '0' && s[j] <= '9') || s[j] == ';' || s[j] == '?')) ++j;
                ASSERT_LT(j, s.size());
                csi(s.substr(i + 2, j - i - 2), s[j]);
                i = j + 1;
                continue;
            }
            ASSERT_GE(c, 0x20) << "control byte " << (int)c;
            size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            if (col_ < cols_ && row_ < rows_) {
                Shown& x = cells_[(size_t)row_ * cols_ + col_];
                x.ch = s.substr(i, n);
                x.fg = fg_;
                x.bg = bg_;
                ++writes_;
            } else {
                ADD_FAILURE() << "drawn outside the terminal at " << col_ << "," << row_;
            }
            if (col_ < cols_ - 1) ++col_; // no wrap
            i += n;
        }
    }

private:
    void csi(const std::string& p, char f)
    {
        std::vector<int> n;
        size_t k = 0;
        while (k <= p.size()) {
            size_t e = p.find(';', k);
            if (e == std::string::npos) e = p.size();
            n.push_back(e > k ? std::atoi(p.c_str() + k) : 0);
            k = e + 1;
        }
        if (f == 'H') {
            row_ = (n.size() > 0 && n[0] > 0 ? n[0] : 1) - 1;
            col_ = (n.size() > 1 && n[1] > 0 ? n[1] : 1) - 1;
        } else if (f == 'J') {
            for (auto& x : cells_) x = Shown{};
        } else if (f == 'm') {
            for (size_t i = 0; i < n.size(); ++i) {
                int v = n[i];
                if (v == 0)
                    fg_ = bg_ = -1;
                else if (v >= 30 && v <= 37)
                    fg_ = v - 30;
                else if (v >= 90 && v <= 97)
                    fg_ = v - 90 + 8;
                else if (v >= 40 && v <= 47)
                    bg_ = v - 40;
                else if (v == 49)
                    bg_ = -1;
                else if ((v == 38 || v == 48) && i + 4 < n.size() + 0 && n[i + 1] == 2) {
                    int rgb = 0x1000000 | (n[i + 2] << 16) | (n[i + 3] << 8) | n[i + 4];
                    (v == 38 ? fg_ : bg_) = rgb;
                    i += 4;
                } else
                    ADD_FAILURE() << "SGR " << v;
            }
        } else if (f == 'h' || f == 'l') {
            // modes: not part of the picture
        } else {
            ADD_FAILURE() << "CSI " << p << f;
        }
    }

    int cols_, rows_;
    std::vector<Shown> cells_;
    int col_ = 0, row_ = 0, fg_ = -1, bg_ = -1, writes_ = 0;
};

// Text colour number to the ANSI number a terminal gets.
int ansi(int dos)
{
    static const int map[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return map[dos & 7] + (dos & 8);
}

void fill(term::TextScreen& s, uint8_t seed)
{
    for (int r = 0; r < term::ROWS; ++r)
        for (int c = 0; c < term::COLS; ++c)
            s[r][c] = term::TextCell{(uint8_t)(seed + r * 80 + c), (uint8_t)((r + c + seed) & 15),
                                     (uint8_t)((r * 3 + c + seed) & 7)};
}

void expect_shows(const Terminal& t, const term::TextScreen& s, int cols, int rows)
{
    for (int r = 0; r < rows && r < term::ROWS; ++r)
        for (int c = 0; c < cols && c < term::COLS; ++c) {
            const Shown& x = t.at(c, r);
            ASSERT_EQ(x.ch, term::cp437_utf8(s[r][c].ch)) << "col " << c + 1 << " row " << r + 1;
            ASSERT_EQ(x.fg, ansi(s[r][c].fg)) << "col " << c + 1 << " row " << r + 1;
            ASSERT_EQ(x.bg, ansi(s[r][c].bg)) << "col " << c + 1 << " row " << r + 1;
        }
}

TEST(Render, ColourPairsAsSgr)
{
    const struct {
        uint8_t fg, bg;
        const char* want;
    } table[] = {
        {7, 0, "\x1b[0;37;40m"}, {15, 2, "\x1b[0;97;42m"}, {10, 0, "\x1b[0;92;40m"},
        {1, 4, "\x1b[0;34;41m"}, {6, 3, "\x1b[0;33;46m"},  {14, 1, "\x1b[0;93;44m"},
        {8, 7, "\x1b[0;90;47m"}, {12, 5, "\x1b[0;91;45m"}, {9, 6, "\x1b[0;94;43m"},
    };
    for (auto& t : table) EXPECT_EQ(term::sgr(t.fg, t.bg), t.want) << (int)t.fg << " on " << (int)t.bg;
}

TEST(Render, TextScreenDrawnWholeThenOnlyWhatChanged)
{
    static term::TextScreen now, shown;
    fill(now, 0);
    Terminal t(100, 30); // bigger than the screen: drawn at the top left
    t.feed(term::draw_text(now, shown, true, 100, 30));
    expect_shows(t, now, 80, 25);
    EXPECT_EQ(t.writes(), 80 * 25);
    EXPECT_EQ(t.at(80, 0).ch, " "); // nothing beside the screen
    EXPECT_EQ(t.at(0, 25).ch, " ");

    // Three cells change: three cells are written, the rest stays.
    now[0][0] = term::TextCell{218, 10, 0};
    now[12][40] = term::TextCell{'x', 15, 2};
    now[24][79] = term::TextCell{217, 10, 0}; // the last cell: no scrolling, no wrap
    Terminal before = t;
    t.feed(term::draw_text(now, shown, false, 100, 30));
    expect_shows(t, now, 80, 25);
    EXPECT_EQ(t.writes() - before.writes(), 3);
    EXPECT_EQ(term::draw_text(now, shown, false, 100, 30), ""); // nothing left to do
}

TEST(Render, SmallTerminalGetsWhatFits)
{
    static term::TextScreen now, shown;
    fill(now, 7);
    Terminal t(50, 10);
    t.feed(term::draw_text(now, shown, true, 50, 10)); // the model fails on a cell outside
    expect_shows(t, now, 50, 10);
    EXPECT_EQ(t.writes(), 500);
}

TEST(Render, PictureFitsTheTerminalWithMode9Proportions)
{
    const struct {
        int cols, rows, w, h;
    } table[] = {
        {80, 25, 80, 50},     {320, 100, 320, 200}, {100, 25, 80, 50}, {80, 40, 80, 50},
        {640, 200, 640, 400}, {200, 24, 76, 48},    {1, 1, 1, 1},      {132, 43, 132, 82},
    };
    for (auto& t : table) {
        term::Fit f = term::fit_picture(t.cols, t.rows);
        EXPECT_EQ(f.width, t.w) << t.cols << "x" << t.rows;
        EXPECT_EQ(f.height, t.h) << t.cols << "x" << t.rows;
        EXPECT_LE(f.width, t.cols);
        EXPECT_LE((f.height + 1) / 2, t.rows);
    }
}

using mode9::setpixel;

int rgb(int c)
{
    const mode9::RGB& k = mode9::COLOURS[c];
    return 0x1000000 | (k.r << 16) | (k.g << 8) | k.b;
}

TEST(Render, PictureAtFullSizeShowsEveryPixelInItsColour)
{
    static uint8_t fb[mode9::FBSIZE];
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) setpixel(fb, x, y, (x * 7 + y * 3 + x / 5) & 15);
    Terminal t(320, 100);
    t.feed(term::draw_picture(fb, 320, 100));
    for (int row = 0; row < 100; ++row)
        for (int x = 0; x < 320; ++x) {
            const Shown& s = t.at(x, row);
            ASSERT_EQ(s.ch, "\xe2\x96\x80") << x << "," << row;
            ASSERT_EQ(s.fg, rgb(mode9::pixel(fb, x, 2 * row))) << x << "," << row;
            ASSERT_EQ(s.bg, rgb(mode9::pixel(fb, x, 2 * row + 1))) << x << "," << row;
        }
}

TEST(Render, SmallerPictureAveragesThePixelsACellCovers)
{
    static uint8_t fb[mode9::FBSIZE];
    std::memset(fb, 0, sizeof fb);
    // At 80 x 25 a half cell covers 4 x 4 pixels. Block (0, 0): all light
    // blue; block (1, 0): half white, half black; block (2, 1): one red pixel.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) setpixel(fb, x, y, 9);
    for (int y = 0; y < 4; ++y)
        for (int x = 4; x < 8; ++x) setpixel(fb, x, y, x < 6 ? 15 : 0);
    setpixel(fb, 9, 6, 4);
    Terminal t(80, 25);
    t.feed(term::draw_picture(fb, 80, 25));
    EXPECT_EQ(t.at(0, 0).fg, rgb(9));
    EXPECT_EQ(t.at(1, 0).fg, 0x1000000 | (128 << 16) | (128 << 8) | 128); // (8 x 255 + 8) / 16
    EXPECT_EQ(t.at(2, 0).bg, 0x1000000 | (11 << 16));                     // (170 + 8) / 16
    EXPECT_EQ(t.at(3, 0).fg, rgb(0));
    EXPECT_EQ(t.at(79, 24).bg, rgb(0));
}

TEST(Render, OddPictureHeightLeavesTheLastLowerHalfEmpty)
{
    static uint8_t fb[mode9::FBSIZE];
    std::memset(fb, 0xFF, sizeof fb);
    term::Fit f = term::fit_picture(200, 24); // 76 x 48: even
    EXPECT_EQ(f.height % 2, 0);
    f = term::fit_picture(24, 40); // 24 x 15: odd
    ASSERT_EQ(f.height, 15);
    Terminal t(24, 40);
    t.feed(term::draw_picture(fb, 24, 40));
    EXPECT_EQ(t.at(0, 7).fg, rgb(15));
    EXPECT_EQ(t.at(0, 7).bg, -1);
    EXPECT_EQ(t.at(0, 6).bg, rgb(15));
    EXPECT_EQ(t.at(0, 8).ch, " ");
}

} // namespace
