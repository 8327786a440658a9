// SPDX-License-Identifier: MIT
// Console helpers and ZUL on the virtual machine: sounds, cursor, keys, the
// output helpers and the yes/no prompt.
#include "common/console.h"
#include "common/zul.h"
#include "platform/vm/vm.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "common/yesno.h"
#include "common/textout.h"
#include "common/lineinput.h"

namespace {

class Console : public ::testing::Test {
protected:
    void SetUp() override { vm::reset(); }

    // The whole screen, characters and colours, with the cursor.
    static std::vector<int> screen()
    {
        std::vector<int> s;
        for (int r = 1; r <= 25; ++r)
            for (int c = 1; c <= 80; ++c) {
                vm::Cell x = vm::cell(c, r);
                s.push_back(x.ch | x.fg << 8 | x.bg << 12);
            }
        s.push_back(vm::cursor_col());
        s.push_back(vm::cursor_row());
        return s;
    }
    static std::string text(int col, int row, int n) { return vm::row_text(row).substr(col - 1, n); }
};

typedef std::vector<std::pair<uint32_t, uint16_t>> tones;

tones speaker()
{
    tones t;
    for (const vm::Tone& x : vm::speaker_log()) t.push_back({x.at_ms, x.hz});
    return t;
}

// ---- sounds -------------------------------------------------------------------------------

TEST_F(Console, Sounds)
{
    BOOP();
    EXPECT_EQ((tones{{0, 100}, {200, 0}, {300, 100}, {500, 0}}), speaker());
    EXPECT_EQ(500u, vm::clock_ms());

    vm::clear_speaker_log();
    CHIRP();
    EXPECT_EQ((tones{{500, 400}, {550, 800}, {600, 400}, {650, 0}}), speaker());
    EXPECT_EQ(650u, vm::clock_ms());
}

TEST_F(Console, ClickIsSeventySixSettingsWithoutPause)
{
    CLICK();
    tones want;
    for (int hz = 225; hz >= 150; --hz) want.push_back({0, (uint16_t)hz});
    want.push_back({0, 0});
    ASSERT_EQ(77u, want.size());
    EXPECT_EQ(want, speaker());
    EXPECT_EQ(0u, vm::clock_ms());
}

// ---- cursor -----------------------------------------------------------------------------

TEST_F(Console, CursorShapes)
{
    plat::cursor_shape(0, 13); // a block cursor
    CURSOR(false);
    EXPECT_FALSE(vm::cursor_visible());
    EXPECT_EQ(0x20, vm::cursor_start());
    EXPECT_EQ(13, vm::cursor_end()) << "hiding leaves the end line";
    CURSOR(true);
    EXPECT_TRUE(vm::cursor_visible());
    EXPECT_EQ(6, vm::cursor_start());
    EXPECT_EQ(7, vm::cursor_end());
}

// ---- keys -------------------------------------------------------------------------------

TEST_F(Console, GetkeyCodes)
{
    struct {
        int KEY;
        int CODE;
    } cases[] = {
        {13, 13},       {'a', 97},       {27, 27},       {255, 255},     {KEYUP, 328},    {KEYDOWN, 336},
        {KEYLEFT, 331}, {KEYRIGHT, 333}, {KEYPGUP, 329}, {KEYPGDN, 337}, {256 + 59, 315}, {256 + 0x86, 390},
    };
    for (auto& c : cases) vm::key(c.KEY);
    for (auto& c : cases) EXPECT_EQ(c.CODE, GETKEY()) << c.KEY;
    EXPECT_EQ(0u, vm::keys_pending());
}

TEST_F(Console, ConfirmDiscardsTypedAheadKeysAndWaitsForAFreshOne)
{
    vm::type("abc");
    vm::key(KEYUP);
    int waits = 0;
    vm::on_key_wait([&] {
        ++waits;
        vm::type("z");
    });
    CONFIRM();
    EXPECT_EQ(1, waits) << "CONFIRM must wait once the typed-ahead keys are gone";
    EXPECT_EQ(0u, vm::keys_pending());
}

TEST_F(Console, ConfirmLeavesTheSecondCodeOfAnExtendedKey)
{
    vm::on_key_wait([] { vm::key(KEYUP); });
    CONFIRM();
    ASSERT_EQ(1u, vm::keys_pending());
    EXPECT_EQ(72, plat::key_read());
}

// ---- output helpers -----------------------------------------------------------------------

TEST_F(Console, WriteintIsRightAligned)
{
    struct {
        int32_t V;
        int W;
        const char* TEXT;
    } cases[] = {
        {5, 3, "  5"},
        {-12, 4, " -12"},
        {12345, 3, "12345"},
        {0, 0, "0"},
        {0, 1, "0"},
        {-2147483647 - 1, 1, "-2147483648"},
        {2147483647, 12, "  2147483647"},
    };
    for (auto& c : cases) {
        GOTOXY(1, 1);
        plat::con_clr_eol();
        WRITEINT(c.V, c.W);
        EXPECT_EQ(c.TEXT, vm::row_text(1).substr(0, std::string(c.TEXT).size()));
        EXPECT_EQ(1 + (int)std::string(c.TEXT).size(), vm::cursor_col()) << c.V;
    }
}

TEST_F(Console, BlanksToAColumn)
{
    GOTOXY(1, 2);
    WRITE(std::string(80, 'x').c_str());
    GOTOXY(70, 2);
    TEXTBACKGROUND(1);
    BLANKSTO(75);
    EXPECT_EQ(std::string(69, 'x') + "      " + "xxxxx", vm::row_text(2));
    EXPECT_EQ(1, vm::cell(75, 2).bg);
    EXPECT_EQ(76, vm::cursor_col());
    BLANKSTO(75); // already past it
    EXPECT_EQ(76, vm::cursor_col());
    BLANKSTO(80); // through the last column
    EXPECT_EQ(std::string(69, 'x') + std::string(11, ' '), vm::row_text(2));
    EXPECT_EQ(1, vm::cursor_col());
    EXPECT_EQ(3, vm::cursor_row());
}

// Input is held to the capacity and to the cursor's row (through column
// 79): each character beyond gets BOOP, is not echoed and is not taken.
TEST_F(Console, ReadlineIsHeldToTheCapacityAndTheRow)
{
    struct {
        int col;
        const char* typed;
        const char* kept;
        int refused;
    } cases[] = {
        {1, "abcdef\r", "abcd", 2}, {1, "abc\r", "abc", 0}, {1, "abcdef\b\bxy\r", "abxy", 2},
        {77, "abcdef\r", "abc", 3}, {79, "ab\r", "a", 1},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.typed);
        vm::reset();
        GOTOXY(c.col, 2);
        vm::type(c.typed);
        PSTR<4> s;
        READLINE(s);
        EXPECT_EQ(std::string(c.kept), s.c_str());
        EXPECT_EQ(std::string(c.col - 1, ' ') + c.kept, vm::row_trimmed(2));
        EXPECT_EQ("", vm::row_trimmed(3));
        int boops = 0;
        for (const vm::Tone& t : vm::speaker_log()) boops += t.hz == 100;
        EXPECT_EQ(2 * c.refused, boops);
    }
}

// Keys typed on past the field's end sound BOOP but never hold up the keys
// behind them: sixty characters and Enter typed at once close the field at
// once; a refused key with nothing behind it gets the whole BOOP.
TEST_F(Console, RefusedKeysDoNotHoldUpTheKeysBehindThem)
{
    GOTOXY(1, 2);
    vm::type(std::string(60, 'x') + "\r");
    PSTR<40> s;
    READLINE(s);
    EXPECT_EQ(std::string(40, 'x'), s.c_str());
    EXPECT_LT(vm::clock_ms(), 50u);
    EXPECT_EQ(0u, vm::keys_pending());

    vm::reset();
    vm::type("abcde");
    vm::on_key_wait([] { vm::type("\r"); });
    PSTR<4> t;
    READLINE(t);
    vm::on_key_wait(nullptr);
    EXPECT_EQ(std::string("abcd"), t.c_str());
    EXPECT_GE(vm::clock_ms(), 500u);
}

// A text too long for the frame keeps its start and its end around "...",
// and the frame stays whole within 79 columns.
TEST_F(Console, BoxCutsALongTextInTheMiddle)
{
    std::string text;
    for (int i = 0; i < 90; ++i) text += (char)('A' + i % 26);
    BOX(text.c_str());
    const std::string shown = text.substr(0, 36) + "..." + text.substr(90 - 36);
    EXPECT_EQ("\xDA" + std::string(77, '\xC4') + "\xBF", vm::row_trimmed(1));
    EXPECT_EQ("\xB3 " + shown + " \xB3", vm::row_trimmed(2));
    EXPECT_EQ("\xC0" + std::string(77, '\xC4') + "\xD9", vm::row_trimmed(3));
    EXPECT_EQ(4, vm::cursor_row());
    BOX(text.substr(0, 75).c_str()); // the longest that needs no cut
    EXPECT_EQ("\xB3 " + text.substr(0, 75) + " \xB3", vm::row_trimmed(2));
}

// ---- the yes/no prompt ----------------------------------------------------------------------

const YNPROMPT IS_TANDY = {"Is it a Tandy 1000?   ", YNPLAIN, false, false, 0, 0};
const YNPROMPT SAVE = {"Save the list file?   ", YNPLAIN, false, true, 1, 5};

TEST_F(Console, YesnoAcceptsEitherCase)
{
    struct {
        const char* KEYS;
        char ANSWER;
    } cases[] = {
        {"y", 'Y'}, {"Y", 'Y'}, {"n", 'N'}, {"N", 'N'}, {"\r\x1bqxn", 'N'}, {" y", 'Y'},
    };
    for (auto& c : cases) {
        vm::reset();
        vm::type(c.KEYS);
        EXPECT_EQ(c.ANSWER, YESNO(IS_TANDY)) << c.KEYS;
        EXPECT_EQ(0u, vm::keys_pending()) << "no key after the answer is read";
    }
}

TEST_F(Console, PlainSchemeColours)
{
    GOTOXY(3, 7);
    vm::type("y");
    YESNO(IS_TANDY);
    EXPECT_EQ("Is it a Tandy 1000?   Yes or No", text(3, 7, 31));
    for (int i = 0; i < 31; ++i) {
        int fg = vm::cell(3 + i, 7).fg;
        bool letter = i == 22 || i == 29;
        EXPECT_EQ(letter ? 15 : 7, fg) << "column " << 3 + i;
    }
    EXPECT_EQ(34, vm::cursor_col());
    EXPECT_EQ(' ', vm::cell(34, 7).ch) << "no blank fill";
    EXPECT_EQ(7, vm::text_color());
}

TEST_F(Console, WaitAgainLeavesTheScreenUnchanged)
{
    GOTOXY(1, 10);
    vm::type("y");
    YESNO(IS_TANDY);
    std::vector<int> once = screen();

    vm::reset();
    GOTOXY(1, 10);
    vm::type("x\r\x1b");
    vm::key(KEYUP);
    vm::key(256 + 0x3B);
    vm::type("y");
    YESNO(IS_TANDY);
    EXPECT_TRUE(screen() == once) << vm::screen_dump();
}

TEST_F(Console, RedrawWritesAgainAtTheStartPosition)
{
    int waits = 0;
    vm::on_key_wait([&] {
        ++waits;
        if (waits == 1) {
            EXPECT_EQ("Save the list file?   Yes or No", vm::row_trimmed(5));
            // spoil the row and move away; a wrong key must put it back
            plat::con_goto(1, 5);
            plat::con_write(std::string(31, '#').c_str());
            plat::con_goto(40, 12);
            vm::type("q");
        } else {
            EXPECT_EQ("Save the list file?   Yes or No", vm::row_trimmed(5));
            EXPECT_EQ(32, vm::cursor_col());
            EXPECT_EQ(5, vm::cursor_row());
            vm::type("n");
        }
    });
    EXPECT_EQ('N', YESNO(SAVE));
    EXPECT_EQ(2, waits);
    EXPECT_EQ(std::string(80, ' '), vm::row_text(12));
}

TEST_F(Console, ExtendedKeyIsTwoKeysOneByOne)
{
    // Shift+F6 is 0 and then 59h, a 'Y' by its second code.
    vm::key(256 + 'Y');
    EXPECT_EQ('Y', YESNO(IS_TANDY));
    EXPECT_EQ(0u, vm::keys_pending());

    // Where a wrong key re-draws, each of the two codes re-draws once: Up is
    // 0 and 48h ('H'). The prompt re-drawn where the cursor is shows this.
    vm::reset();
    const YNPROMPT here = {"Q? ", YNPLAIN, false, true, 0, 0};
    vm::key(KEYUP);
    vm::type("n");
    EXPECT_EQ('N', YESNO(here));
    EXPECT_EQ("Q? Yes or NoQ? Yes or NoQ? Yes or No", vm::row_trimmed(1));
}

TEST_F(Console, HighlightedSchemeFillsToColumn75)
{
    GOTOXY(1, 3);
    plat::con_color(4);
    WRITE(std::string(80, '*').c_str());
    TEXTBACKGROUND(1);
    const YNPROMPT erase = {"Erase C:\\CLIPS\\ABCD.LST?    ", YNHIGHLIGHTED, true, true, 1, 3};
    vm::type("xY");
    EXPECT_EQ('Y', YESNO(erase));
    const std::string q = "Erase C:\\CLIPS\\ABCD.LST?    Yes or No";
    std::string want = q + std::string(75 - q.size(), ' ') + "*****";
    EXPECT_EQ(want, vm::row_text(3));
    for (int col = 1; col <= 75; ++col) {
        vm::Cell c = vm::cell(col, 3);
        bool letter = col == (int)q.size() - 8 || col == (int)q.size() - 1;
        EXPECT_EQ(letter ? 14 : 15, c.fg) << "column " << col;
        EXPECT_EQ(1, c.bg) << "column " << col;
    }
    EXPECT_EQ(4, vm::cell(76, 3).fg);
    EXPECT_EQ(0, vm::cell(76, 3).bg);
    EXPECT_EQ(76, vm::cursor_col());
    EXPECT_EQ(3, vm::cursor_row());
    EXPECT_EQ(15, vm::text_color());
}

TEST_F(Console, OtherLettersAndLines)
{
    // The Delete/Append question: re-drawn below on a wrong key; Y and N are
    // wrong keys here.
    const YNPROMPT da = {"\nC:\\ABCD.LST already exists.\nDo you want to ", YNPLAIN, false, true, 0, 0, 'D', 'A',
                         "^Delete it?\n            or ^Append to it?\n"};
    GOTOXY(1, 6);
    vm::type("ya");
    EXPECT_EQ('A', YESNO(da));
    const char* rows[] = {"C:\\ABCD.LST already exists.", "Do you want to Delete it?", "            or Append to it?"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[i], vm::row_trimmed(7 + i)) << vm::screen_dump();
        EXPECT_EQ(rows[i], vm::row_trimmed(11 + i)) << vm::screen_dump();
    }
    EXPECT_EQ(15, vm::cell(16, 8).fg);
    EXPECT_EQ(7, vm::cell(17, 8).fg);
    EXPECT_EQ(15, vm::cell(16, 9).fg);
    EXPECT_EQ(7, vm::cell(15, 9).fg);
    EXPECT_EQ(1, vm::cursor_col());
    EXPECT_EQ(14, vm::cursor_row());

    vm::reset();
    vm::type("d");
    EXPECT_EQ('D', YESNO(da));
}

} // namespace
