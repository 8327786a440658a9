// SPDX-License-Identifier: MIT
// The list screen: layout and colours on each page, highlight and page moves.
#include "ordex_fixture.h"
#include <cstdio>
#include <functional>

using namespace ot;

namespace {

struct PageCase {
    int page;         // page shown, reached by PgDn from page 0
    int first, count; // first entry shown and number of lines
    bool more, pgup, pgdn;
};

void PrintTo(const PageCase& p, std::ostream* os) { *os << "page " << p.page; }

class ListScreenPages : public OrdexTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(ListScreenPages, TwentyThreeEntries)
{
    const PageCase pc = GetParam();
    auto v = clips(23);
    v[pc.first - 1].desc = "a description of forty characters, exact"; // fills 36-75
    write_clips(v);
    Script s;
    s.open();
    for (int p = 0; p < pc.page; ++p) s.key(KEYPGDN);
    s.then([&] {
        // title box
        std::string top = "\xDA" + std::string(28, '\xC4') + "\xBF";
        EXPECT_EQ(vm::row_trimmed(1), top);
        EXPECT_EQ(vm::row_trimmed(2), "\xB3 PIXOR Work List:  ABCD.LST \xB3");
        EXPECT_EQ(vm::row_trimmed(3), "\xC0" + std::string(28, '\xC4') + "\xD9");
        EXPECT_EQ(vm::cell(1, 1).fg, 10);
        EXPECT_EQ(vm::cell(3, 2).fg, 15);
        EXPECT_EQ(vm::row_trimmed(4), "");
        EXPECT_EQ(vm::row_trimmed(5), "");
        EXPECT_EQ(vm::row_trimmed(6), "FileName      Width Height Size    Description");
        EXPECT_EQ(vm::cell(1, 6).fg, 10);
        EXPECT_EQ(vm::row_trimmed(7), "");
        for (int n = 1; n <= 10; ++n) {
            int row = n + 7;
            if (n > pc.count) {
                EXPECT_EQ(vm::row_trimmed(row), "") << "row " << row;
                continue;
            }
            const Clip& c = v[pc.first - 1 + n - 1];
            EXPECT_EQ(cols(row, 1, 75), entry_text(c)) << "row " << row;
            uint8_t fg = n == 1 ? 15 : 7, bg = n == 1 ? 2 : 0;
            for (int col : {1, 15, 36, 75}) {
                EXPECT_EQ(vm::cell(col, row).fg, fg) << col << "," << row;
                EXPECT_EQ(vm::cell(col, row).bg, bg) << col << "," << row;
            }
            EXPECT_EQ(vm::cell(76, row).bg, 0) << "the bar ends at column 75";
        }
        EXPECT_EQ(vm::row_trimmed(18), "");
        EXPECT_EQ(vm::row_trimmed(19), pc.more ? "[more]" : "");
        if (pc.more) {
            EXPECT_EQ(vm::cell(1, 19).fg, 10);
        }
        EXPECT_EQ(vm::row_text(23), "\xDA" + std::string(77, '\xC4') + "\xBF ");
        EXPECT_EQ(vm::row_text(25), "\xC0" + std::string(77, '\xC4') + "\xD9 ");
        std::string bar(80, ' ');
        auto put = [&bar](int col, const std::string& t) { bar.replace(col - 1, t.size(), t); };
        put(1, "\xB3");
        put(79, "\xB3");
        put(4, "\x18 \x19");
        put(23, "View");
        put(29, "Describe");
        put(39, "Erase");
        put(46, "Rename");
        put(54, "Quit");
        if (pc.pgup) put(69, "PgUp");
        if (pc.pgdn) put(74, "PgDn");
        EXPECT_EQ(vm::row_text(24), bar);
        for (int col : {1, 79}) EXPECT_EQ(vm::cell(col, 24).fg, 10);
        for (int col : {4, 6, 23, 29, 39, 46, 54}) EXPECT_EQ(vm::cell(col, 24).fg, 15) << col;
        for (int col : {24, 26, 30, 36, 40, 43, 47, 51, 55, 57}) EXPECT_EQ(vm::cell(col, 24).fg, 7) << col;
        if (pc.pgup) {
            EXPECT_EQ(vm::cell(69, 24).fg, 15);
        }
        if (pc.pgdn) {
            EXPECT_EQ(vm::cell(77, 24).fg, 15);
        }
        for (int r = 1; r <= 25; ++r) EXPECT_EQ(vm::cell(80, r).ch, ' ') << "row " << r;
        EXPECT_FALSE(vm::cursor_visible());
        vm::type("q");
    });
    EXPECT_EQ(s.run(), 0) << vm::screen_dump();
    EXPECT_TRUE(s.steps.empty());
}

INSTANTIATE_TEST_SUITE_P(Pages, ListScreenPages,
                         ::testing::Values(PageCase{0, 1, 10, true, false, true}, PageCase{1, 11, 10, true, true, true},
                                           PageCase{2, 21, 3, false, true, false}));

struct MoveCase {
    const char* what;
    int entries;
    std::vector<int> keys;
    int page; // page shown at the end (its first entry's index / 10)
    int line; // highlighted line
    int clicks;
};

void PrintTo(const MoveCase& p, std::ostream* os) { *os << p.what; }

class HighlightMoves : public OrdexTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(HighlightMoves, EndsClickAndPagesTurn)
{
    const MoveCase mc = GetParam();
    auto v = clips(mc.entries);
    write_clips(v);
    Script s;
    s.open().each(mc.keys).then([&] {
        EXPECT_EQ(green_row(), mc.line + 7) << vm::screen_dump();
        int shown = 0;
        for (int r = 8; r <= 17; ++r) shown += vm::row_trimmed(r) != "";
        int first = mc.page * 10;
        EXPECT_EQ(cols(8, 1, 75), entry_text(v[first])) << vm::screen_dump();
        EXPECT_EQ(cols(mc.line + 7, 1, 75), entry_text(v[first + mc.line - 1]));
        EXPECT_EQ(shown, std::min(10, mc.entries - first));
        // one highlighted line only
        int green = 0;
        for (int r = 8; r <= 17; ++r) green += vm::cell(40, r).bg == 2;
        EXPECT_EQ(green, 1);
        EXPECT_EQ(clicks(), mc.clicks);
        vm::type("\x1b");
    });
    EXPECT_EQ(s.run(), 0);
    EXPECT_TRUE(s.steps.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Moves, HighlightMoves,
    ::testing::Values(
        MoveCase{"up on the first line of page 0 clicks", 23, {KEYUP}, 0, 1, 1},
        MoveCase{"down moves one line", 23, {KEYDOWN, KEYDOWN}, 0, 3, 0},
        MoveCase{"up moves one line", 23, {KEYDOWN, KEYDOWN, KEYUP}, 0, 2, 0},
        MoveCase{"down on line 10 turns the page", 23, {336, 336, 336, 336, 336, 336, 336, 336, 336, 336}, 1, 1, 0},
        MoveCase{"up on line 1 of page 1 goes to line 10 of page 0", 23, {KEYPGDN, KEYUP}, 0, 10, 0},
        MoveCase{"pgup goes to line 1 of the previous page", 23, {KEYPGDN, KEYDOWN, KEYPGUP}, 0, 1, 0},
        MoveCase{"pgup on page 0 clicks and keeps the line", 23, {KEYDOWN, KEYDOWN, KEYPGUP}, 0, 3, 1},
        MoveCase{"pgdn on the last page clicks", 23, {KEYPGDN, KEYPGDN, KEYDOWN, KEYPGDN}, 2, 2, 1},
        MoveCase{
            "down on the last line of the list clicks", 23, {KEYPGDN, KEYPGDN, KEYDOWN, KEYDOWN, KEYDOWN}, 2, 3, 1},
        MoveCase{
            "ten entries: down on line 10 clicks", 10, {336, 336, 336, 336, 336, 336, 336, 336, 336, 336}, 0, 10, 1},
        MoveCase{"eleven entries: page 1 holds one line", 11, {KEYPGDN, KEYDOWN}, 1, 1, 1},
        MoveCase{"eleven entries: up from page 1", 11, {KEYPGDN, KEYUP}, 0, 10, 0},
        MoveCase{"other keys do nothing", 23, {'x', 'Z', KEYLEFT, KEYRIGHT, KEYENTER, ' '}, 0, 1, 0}),
    [](const ::testing::TestParamInfo<MoveCase>& i) { return "case" + std::to_string(i.index); });

TEST_F(OrdexTest, TenEntriesShowNoMoreAndNoPgDn)
{
    write_clips(clips(10));
    Script s;
    s.open().then([] {
        EXPECT_EQ(vm::row_trimmed(19), "");
        EXPECT_EQ(cols(24, 69, 77), std::string(9, ' '));
        vm::type("q");
    });
    EXPECT_EQ(s.run(), 0);
}

TEST_F(OrdexTest, KeysTypedAheadAreTakenInOrder)
{
    write_clips(clips(32));
    Script s;
    // three PgDn and a Down typed at once: each one runs
    s.open()
        .then([] {
            for (int k : {KEYPGDN, KEYPGDN, KEYPGDN, KEYDOWN}) vm::key(k);
        })
        .then([] {
            EXPECT_EQ(ORDEX.PAGE, 3);
            EXPECT_EQ(green_row(), 9);
            EXPECT_EQ(vm::keys_pending(), 0u);
            vm::type("q");
        });
    EXPECT_EQ(s.run(), 0);
    EXPECT_TRUE(s.steps.empty());
}

// Bytes below 20h in a name or a description (a tab, an escape, a bell, a
// backspace, a form feed) are shown as their glyphs: the row stays in
// its place and nothing sounds.
TEST_F(OrdexTest, ControlBytesInAListLineShowAsGlyphs)
{
    auto v = clips(3);
    v[0].name = "A\tB\x1b\x07.GRA";
    v[0].desc = "one\x0btwo\bthree\x07four\x0c";
    v[0].desc.resize(40, '.');
    vm::write_file("C:\\ABCD.LST", list_bytes(v));
    Script s;
    s.open().then([&] {
        EXPECT_EQ(cols(8, 1, 75), entry_text(v[0]));
        EXPECT_EQ(cols(9, 1, 75), entry_text(v[1]));
        EXPECT_EQ(cols(10, 1, 75), entry_text(v[2]));
        EXPECT_EQ(vm::cell(2, 8).ch, '\t');
        EXPECT_EQ(vm::cell(5, 8).ch, 7);
        EXPECT_EQ(green_row(), 8);
        EXPECT_EQ(vm::cell(75, 8).bg, 2);
        EXPECT_EQ(vm::row_text(11).substr(0, 75), std::string(75, ' '));
        EXPECT_TRUE(vm::speaker_log().empty());
        vm::type("q");
    });
    EXPECT_EQ(s.run(), 0);
    EXPECT_TRUE(s.steps.empty());
}

TEST_F(OrdexTest, LongDirectoryKeepsTheRowsInPlace)
{
    // the longest directory the setup's row takes
    std::string dir = "C:\\" + std::string(8, 'D') + "\\" + std::string(8, 'E') + "\\" + std::string(8, 'F') + "\\" +
        std::string(8, 'G') + "\\" + std::string(4, 'H');
    ASSERT_EQ(dir.size(), 43u);
    auto v = clips(3);
    vm::make_dir(dir);
    write_clips(v, dir + "\\");
    Script s;
    s.open(dir).then([&] {
        EXPECT_EQ(vm::row_trimmed(6), "FileName      Width Height Size    Description");
        EXPECT_EQ(cols(8, 1, 75), entry_text(v[0]));
        EXPECT_EQ(green_row(), 8);
        EXPECT_EQ(vm::row_text(23).substr(0, 2), "\xDA\xC4");
        vm::type("q");
    });
    EXPECT_EQ(s.run(), 0);
}

TEST_F(OrdexTest, EmptyListOffersToEraseTheFile)
{
    vm::write_file("C:\\ABCD.LST", "");
    Script s;
    s.open()
        .then([] {
            EXPECT_EQ(vm::row_trimmed(8), "No files in Work List.");
            EXPECT_EQ(vm::cell(1, 8).fg, 15);
            std::string q = "Erase ABCD.LST?    Yes or No";
            EXPECT_EQ(cols(9, 1, (int)q.size()), q);
            EXPECT_EQ(cols(9, 1, 80), q + std::string(75 - q.size(), ' ') + "     ");
            EXPECT_EQ(vm::cell(1, 9).bg, 5);
            EXPECT_EQ(vm::cell(75, 9).bg, 5);
            EXPECT_EQ(vm::cell(1, 9).fg, 15);
            EXPECT_EQ(vm::cell(20, 9).fg, 14); // Y
            EXPECT_EQ(vm::cell(21, 9).fg, 15);
            EXPECT_EQ(vm::cell(27, 9).fg, 14); // N
            EXPECT_EQ(boops(), 1);
            vm::type("x");
        })
        .then([] {
            EXPECT_EQ(cols(9, 1, 28), "Erase ABCD.LST?    Yes or No");
            vm::type("y");
        });
    EXPECT_EQ(s.run(), 0);
    EXPECT_FALSE(vm::file_exists("C:\\ABCD.LST"));
}

TEST_F(OrdexTest, EmptyListKeptOnNo)
{
    vm::write_file("C:\\ABCD.LST", "\r\n\r\n");
    Script s;
    s.open().keys("n");
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(vm::read_file("C:\\ABCD.LST"), "\r\n\r\n");
    EXPECT_EQ(vm::cell(1, 1).bg, 0);
}

TEST_F(OrdexTest, EmptyListKeepsClipsAddedMeanwhile)
{
    // PIXOR saved a clip while the empty list was on the screen: Y must not
    // erase the file with that line in it.
    vm::write_file("C:\\ABCD.LST", "");
    std::string added = clip_line(clip(1));
    Script s;
    s.open().then([&] {
        vm::write_file("C:\\ABCD.LST", added);
        vm::type("Y");
    });
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(vm::read_file("C:\\ABCD.LST"), added);
}

TEST_F(OrdexTest, EmptyListIsErasedOnlyWhenTheFileHoldsNothingMore)
{
    // After the last entry was removed the file is read again: a file with
    // lines added since is kept and saved (lines and all), one changed by
    // other hands is kept as it is; one that holds just what was loaded is
    // erased on Y; one that is gone already gives BOOP and is not made anew.
    struct Case {
        const char* what;
        std::function<void()> meanwhile;
        const char* after; // nullptr: no file
        bool asked;        // the erase question is put
    } cases[] = {
        {"as loaded", [] {}, nullptr, true},
        {"deleted meanwhile", [] { std::remove(vm::host_path("C:\\ABCD.LST").c_str()); }, nullptr, true},
        {"rewritten meanwhile", [] { vm::write_file("C:\\ABCD.LST", "other\r\n"); }, "other\r\n", false},
        {"a line added", [] { vm::write_file("C:\\ABCD.LST", vm::read_file("C:\\ABCD.LST") + "ABCD9.GRA\r\n"); },
         "ABCD9.GRA\r\n", false},
        {"only blank lines added", [] { vm::write_file("C:\\ABCD.LST", vm::read_file("C:\\ABCD.LST") + "\r\n\x1a"); },
         nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vm::reset();
        vm::write_file("C:\\ABCD.LST", clip_line(clip(1))); // its clip file is missing
        Script s;
        s.open()
            .keys("v")
            .then([&] {
                c.meanwhile();
                vm::clear_speaker_log();
                vm::type("y"); // drop the entry: the empty-list dialog follows
            })
            .then([&] {
                EXPECT_EQ(vm::row_trimmed(8), "No files in Work List.");
                if (c.asked)
                    EXPECT_NE(vm::row_text(9).find("Erase ABCD.LST?"), std::string::npos);
                else
                    EXPECT_EQ(vm::row_trimmed(9), "The list file holds entries ORDEX has not shown: it is kept.");
                vm::type("y");
            });
        EXPECT_EQ(s.run(), 0);
        if (c.after)
            EXPECT_EQ(vm::read_file("C:\\ABCD.LST"), c.after);
        else
            EXPECT_FALSE(vm::file_exists("C:\\ABCD.LST"));
        EXPECT_EQ(vm::list_dir("C:\\").size(), c.after ? 1u : 0u);
    }
}

} // namespace
