// SPDX-License-Identifier: MIT
// Text console and keyboard of the virtual machine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vm/vm.h"
#include "platform/platform.h"

namespace {

class Console : public ::testing::Test {
protected:
    void SetUp() override { vm::reset(); }
};

// ---- keyboard -------------------------------------------------------------

TEST_F(Console, KeyQueueGivesExtendedKeysAsTwoCodes)
{
    vm::type("a\r");
    vm::key(328); // Up
    vm::key(27);
    vm::key(256 + 134); // F12
    EXPECT_EQ(vm::keys_pending(), 7u);
    std::vector<int> got;
    while (plat::key_waiting()) got.push_back(plat::key_read());
    EXPECT_EQ(got, (std::vector<int>{'a', 13, 0, 72, 27, 0, 134}));
    EXPECT_EQ(vm::keys_pending(), 0u);
}

TEST_F(Console, EmptyQueueAsksTheHookThenGivesUp)
{
    int asked = 0;
    vm::on_key_wait([&] {
        ++asked;
        if (asked == 1) vm::type("z");
    });
    EXPECT_FALSE(plat::key_waiting()); // a key test never waits
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(plat::key_read(), 'z');
    EXPECT_EQ(asked, 1);
    EXPECT_THROW(plat::key_read(), vm::KeysExhausted);
    EXPECT_EQ(asked, 2);

    vm::reset(); // the hook is gone
    EXPECT_THROW(plat::key_read(), vm::KeysExhausted);
    EXPECT_EQ(asked, 2);
}

TEST_F(Console, KeysExhaustedLeavesTheRunAndTheMachineKnowsIt)
{
    static bool running_inside;
    running_inside = false;
    EXPECT_THROW(vm::run([] {
                     running_inside = vm::program_running();
                     plat::key_read();
                 }),
                 vm::KeysExhausted);
    EXPECT_TRUE(running_inside);
    EXPECT_FALSE(vm::program_running());
}

// Records the order of the exit routines and what they saw.
std::string trail;
void exit_note()
{
    trail += "exit(" + std::to_string(plat::exit_code()) + ")";
    plat::con_write("bye");
}

struct BreakCase {
    const char* name;
    void (*program)();
    const char* trail; // what ran before the end
};

void reads_keys()
{
    for (;;) trail += (char)plat::key_read();
}
void tests_keys()
{
    for (;;) {
        if (plat::key_waiting()) trail += (char)plat::key_read();
    }
}
void writes()
{
    trail += (char)plat::key_read();
    trail += (char)plat::key_read();
    for (;;) plat::con_put('.');
}
void reads_lines()
{
    char buf[128];
    for (;;) trail += std::to_string(plat::con_read_line(buf, 126, nullptr));
}

TEST_F(Console, CtrlBreakEndsTheRunWith255ThroughTheExitChain)
{
    const BreakCase cases[] = {
        {"key read", reads_keys, "ab"},
        {"key test", tests_keys, "ab"},
        {"console output", writes, "ab"},
        {"line input", reads_lines, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vm::reset();
        trail.clear();
        vm::type("ab");
        vm::ctrl_break();
        vm::type("cd");
        plat::exit_proc_set(exit_note);
        EXPECT_EQ(vm::run(c.program), 255);
        EXPECT_EQ(trail, std::string(c.trail) + "exit(255)");
        EXPECT_EQ(vm::last_exit_code(), 255);
        EXPECT_EQ(vm::keys_pending(), 2u); // "cd" stays in the queue
        EXPECT_EQ(vm::runtime_report(), "");
        EXPECT_FALSE(vm::program_running());
    }
}

TEST_F(Console, CtrlBreakIsSeenByOutputBeforeItWrites)
{
    vm::ctrl_break();
    EXPECT_EQ(vm::run([] { plat::con_write("never"); }), 255);
    EXPECT_EQ(vm::row_trimmed(1), "");
    vm::ctrl_break();
    EXPECT_EQ(vm::run([] { plat::con_clear(); }), 255);
    vm::ctrl_break();
    EXPECT_EQ(vm::run([] { plat::con_newline(); }), 255);
    EXPECT_EQ(vm::cursor_row(), 1);
}

TEST_F(Console, CtrlBreakWithCheckingOffIsDropped)
{
    trail.clear();
    vm::type("a");
    vm::ctrl_break();
    vm::ctrl_break();
    vm::type("b");
    vm::ctrl_break();
    EXPECT_EQ(vm::run([] {
                  plat::break_check(false);
                  trail += (char)plat::key_read();
                  trail += (char)plat::key_read();
                  plat::con_write("x");
                  trail += plat::key_waiting() ? "waiting" : "none";
              }),
              0);
    EXPECT_EQ(trail, "abnone");
    EXPECT_EQ(vm::keys_pending(), 0u);
    EXPECT_FALSE(vm::break_checking());
    vm::reset();
    EXPECT_TRUE(vm::break_checking());
}

TEST_F(Console, CtrlBreakFromTheKeyWaitHook)
{
    vm::on_key_wait([] { vm::ctrl_break(); });
    EXPECT_EQ(vm::run([] { plat::key_read(); }), 255);
}

// ---- line input -------------------------------------------------------------

struct LineCase {
    const char* name;
    std::vector<int> keys; // GETKEY codes, Enter included
    std::string collected;
};

std::vector<int> codes(const std::string& s) { return std::vector<int>(s.begin(), s.end()); }

TEST_F(Console, ReadLineEditing)
{
    std::vector<int> ext = codes("ab");
    ext.push_back(328); // Up: both its codes are dropped, 'H' is not typed
    ext.push_back(256 + 'K');
    for (int c : codes("c\r")) ext.push_back(c);
    std::vector<int> high = {'a', 128, 200, 255, 127, 13};
    const LineCase cases[] = {
        {"plain", codes("Hello world\r"), "Hello world"},
        {"backspace", codes("abc\b\bd\r"), "ad"},
        {"backspace on nothing", codes("\b\bx\r"), "x"},
        {"esc", codes("abc\x1bxy\r"), "xy"},
        {"esc then backspace", codes("abc\x1b\b\r"), ""},
        {"control codes ignored", codes("a\x01\tb\n\x1a\r"), "ab"},
        {"extended keys ignored", ext, "abc"},
        {"high characters kept, DEL not", high, "a\x80\xc8\xff"},
        {"empty", codes("\r"), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vm::reset();
        plat::con_goto(5, 3);
        for (int k : c.keys) vm::key(k);
        vm::type("rest");
        char buf[128];
        int n = plat::con_read_line(buf, 126, nullptr);
        EXPECT_EQ(std::string(buf, (size_t)n), c.collected);
        EXPECT_EQ(vm::row_text(3), std::string(4, ' ') + c.collected + std::string(76 - c.collected.size(), ' '));
        EXPECT_EQ(vm::cursor_col(), 1);
        EXPECT_EQ(vm::cursor_row(), 4);
        EXPECT_EQ(vm::keys_pending(), 4u); // nothing read past Enter
    }
}

TEST_F(Console, ReadLineTakesAtMost126)
{
    plat::con_goto(1, 1);
    vm::type(std::string(130, 'q') + "\b\bzz\r");
    char buf[128] = {};
    int n = plat::con_read_line(buf, 126, nullptr);
    ASSERT_EQ(n, 126);
    EXPECT_EQ(std::string(buf, 126), std::string(124, 'q') + "zz");
    EXPECT_EQ(vm::row_trimmed(1), std::string(80, 'q'));
    EXPECT_EQ(vm::row_trimmed(2), std::string(44, 'q') + "zz");
    EXPECT_EQ(vm::cursor_row(), 3);
}

// A character beyond max is not taken, not echoed, and refused each time;
// Backspace makes room again.
TEST_F(Console, ReadLineTakesAtMostMaxAndRefusesTheRest)
{
    static int refused;
    refused = 0;
    plat::con_goto(10, 4);
    vm::type("abcdef\bgh\r");
    char buf[128] = {};
    int n = plat::con_read_line(buf, 4, [] { ++refused; });
    EXPECT_EQ(std::string(buf, (size_t)n), "abcg");
    EXPECT_EQ(refused, 3);
    EXPECT_EQ(vm::row_trimmed(4), std::string(9, ' ') + "abcg");
}

TEST_F(Console, ReadLineEchoInCurrentColoursAndBackspaceAcrossTheWrap)
{
    plat::con_color(14);
    plat::con_background(1);
    plat::con_goto(78, 10);
    vm::type("abcd\b\b\b");
    EXPECT_THROW(
        {
            char buf[128];
            plat::con_read_line(buf, 126, nullptr);
        },
        vm::KeysExhausted);
    EXPECT_EQ(vm::cursor_col(), 79);
    EXPECT_EQ(vm::cursor_row(), 10);
    EXPECT_EQ(vm::cell(78, 10).ch, 'a');
    EXPECT_EQ(vm::cell(78, 10).fg, 14);
    EXPECT_EQ(vm::cell(78, 10).bg, 1);
    EXPECT_EQ(vm::cell(79, 10).ch, ' ');
    EXPECT_EQ(vm::cell(79, 10).bg, 1);
    EXPECT_EQ(vm::cell(1, 11).ch, ' ');
}

TEST_F(Console, ReadLineAtTheBottomScrollsAndRubsOutOnTheMovedRow)
{
    plat::con_goto(79, 25);
    vm::type("xyz\b\b\b\r");
    char buf[128];
    EXPECT_EQ(plat::con_read_line(buf, 126, nullptr), 0);
    EXPECT_EQ(vm::row_trimmed(23), "");
    EXPECT_EQ(vm::row_trimmed(24), ""); // x and y rubbed out after the scroll
    EXPECT_EQ(vm::row_trimmed(25), "");
    EXPECT_EQ(vm::cursor_row(), 25);
    EXPECT_EQ(vm::cursor_col(), 1);
}

// ---- output -------------------------------------------------------------------

TEST_F(Console, OutputWrapsAtColumn80AndScrollsAtRow25)
{
    for (int r = 1; r <= 25; ++r) {
        plat::con_goto(1, r);
        plat::con_write(("row" + std::to_string(r)).c_str());
    }
    plat::con_background(4);
    plat::con_color(11);
    plat::con_goto(78, 25);
    plat::con_write("ABCDE"); // C at 80,25 wraps and scrolls, DE on the new row
    EXPECT_EQ(vm::row_trimmed(1), "row2");
    EXPECT_EQ(vm::row_trimmed(23), "row24");
    EXPECT_EQ(vm::row_trimmed(24), "row25" + std::string(72, ' ') + "ABC");
    EXPECT_EQ(vm::row_trimmed(25), "DE");
    EXPECT_EQ(vm::cursor_col(), 3);
    EXPECT_EQ(vm::cursor_row(), 25);
    for (int c = 1; c <= 80; ++c) { // the new row is blank in the current colours
        vm::Cell cell = vm::cell(c, 25);
        ASSERT_EQ(cell.bg, 4) << c;
        ASSERT_EQ(cell.fg, 11) << c;
    }
    EXPECT_EQ(vm::cell(1, 24).bg, 0); // the old rows keep theirs

    plat::con_newline();
    EXPECT_EQ(vm::row_trimmed(24), "DE");
    EXPECT_EQ(vm::row_trimmed(25), "");
    EXPECT_EQ(vm::cursor_col(), 1);

    plat::con_goto(80, 25);
    plat::con_put('Z'); // the last cell scrolls at once
    EXPECT_EQ(vm::row_trimmed(24), std::string(79, ' ') + "Z");
    EXPECT_EQ(vm::cursor_col(), 1);
    EXPECT_EQ(vm::cursor_row(), 25);
}

TEST_F(Console, WrapInTheMiddleAndControlCharacters)
{
    plat::con_goto(79, 5);
    plat::con_write("abc\rX\nY\bZ", 9);
    EXPECT_EQ(vm::cell(79, 5).ch, 'a');
    EXPECT_EQ(vm::cell(80, 5).ch, 'b');
    EXPECT_EQ(vm::row_trimmed(6), "X");
    // CR to column 1 of row 6 put X over c; LF went down a row at column 2; Y, back, Z.
    EXPECT_EQ(vm::row_trimmed(7), " Z");
    EXPECT_EQ(vm::cursor_col(), 3);
    EXPECT_EQ(vm::cursor_row(), 7);
}

TEST_F(Console, ClearAndClearToEndOfRowUseTheBackground)
{
    plat::con_write("some text here");
    plat::con_background(2);
    plat::con_color(15);
    plat::con_goto(5, 1);
    plat::con_clr_eol();
    EXPECT_EQ(vm::row_trimmed(1), "some");
    EXPECT_EQ(vm::cursor_col(), 5);
    EXPECT_EQ(vm::cell(4, 1).bg, 0);
    EXPECT_EQ(vm::cell(5, 1).bg, 2);
    EXPECT_EQ(vm::cell(80, 1).bg, 2);
    plat::con_goto(10, 10);
    plat::con_background(3);
    plat::con_clear();
    EXPECT_EQ(vm::cursor_col(), 1);
    EXPECT_EQ(vm::cursor_row(), 1);
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) {
            vm::Cell cell = vm::cell(c, r);
            ASSERT_TRUE(cell.ch == ' ' && cell.bg == 3 && cell.fg == 15) << c << "," << r;
        }
}

TEST_F(Console, GotoOutsideTheScreenIsIgnoredAndColoursAreMasked)
{
    plat::con_goto(7, 8);
    const int bad[][2] = {{0, 1}, {81, 1}, {1, 0}, {1, 26}, {-3, 5}};
    for (auto& b : bad) plat::con_goto(b[0], b[1]);
    EXPECT_EQ(plat::con_col(), 7);
    EXPECT_EQ(plat::con_row(), 8);
    plat::con_color(0x8C);
    plat::con_background(0x0B);
    EXPECT_EQ(vm::text_color(), 12);
    EXPECT_EQ(vm::text_background(), 3);
}

TEST_F(Console, CursorShape)
{
    EXPECT_TRUE(vm::cursor_visible());
    EXPECT_EQ(vm::cursor_start(), 6);
    EXPECT_EQ(vm::cursor_end(), 7);
    plat::cursor_shape(0x20, -1);
    EXPECT_FALSE(vm::cursor_visible());
    EXPECT_EQ(vm::cursor_end(), 7);
    plat::cursor_shape(0, 13);
    EXPECT_TRUE(vm::cursor_visible());
    EXPECT_EQ(vm::cursor_end(), 13);
}

} // namespace
