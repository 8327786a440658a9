// SPDX-License-Identifier: MIT
// The clip list file: never rewritten unchanged, written by the line rules,
// lines added meanwhile by PIXOR kept, and a failed save loses nothing.
#include "ordex_fixture.h"
#include "../common/hostile_lists.h"

using namespace ot;

namespace {

const std::string CRLF = "\r\n";

std::string pad(std::string s, size_t n)
{
    s.resize(n, ' ');
    return s;
}

struct OddFile {
    const char* what;
    std::string bytes;
};

std::vector<OddFile> odd_files()
{
    std::string a = clip_line(clip(1)), b = clip_line(clip(2)), c = clip_line(clip(3));
    std::string b67 = b.substr(0, 67);
    return {
        {"empty lines", CRLF + a + CRLF + CRLF + b + CRLF},
        {"over-long lines", b67 + "0123456789ABCDEF" + CRLF + a + a.substr(0, 67) + std::string(200, 'x') + CRLF},
        {"unreadable numbers", "ABCD1.GRA    12   x  $1G 3.5 " + CRLF + a},
        {"LF alone", a.substr(0, 67) + "\n" + b.substr(0, 67) + "\n"},
        {"Ctrl-Z inside", a + b + "\x1a" + c + "\x1a\x1a"},
        {"Ctrl-Z in a line", a + b.substr(0, 30) + "\x1a" + b.substr(30) + c + "ABCD4.GRA"},
        {"no line end at the end", a + b67},
        {"blank lines", std::string(30, ' ') + CRLF + a},
        {"CR alone", a.substr(0, 67) + "\r" + b.substr(0, 67) + "\r" + "\r\r\n"},
    };
}

class Unchanged : public OrdexTest, public ::testing::WithParamInterface<std::tuple<int, int>> {};

TEST_P(Unchanged, ListIsNeverRewritten)
{
    const OddFile f = odd_files()[std::get<0>(GetParam())];
    int how = std::get<1>(GetParam());
    vm::write_file("C:\\ABCD.LST", f.bytes);
    vm::write_file("C:\\ABCD1.GRA", picture(9, 5));
    auto before = dir_set();
    Script s;
    s.open().then([] {
        // any write would now fail and be told, waiting for a key
        vm::write_protect(true);
        vm::key(KEYDOWN);
    });
    if (how == 1) s.key(KEYPGDN).key(KEYPGUP).key(KEYUP);
    if (how == 2) s.keys("D").keys("\r").keys("R").keys("\r");
    s.key(how == 0 ? 'Q' : how == 1 ? (int)KEYESC : 'q');
    EXPECT_EQ(s.run(), 0) << f.what;
    EXPECT_FALSE(s.ran_out) << f.what;
    EXPECT_TRUE(s.steps.empty()) << f.what;
    EXPECT_FALSE(ORDEX.FILECHANGED);
    vm::write_protect(false);
    EXPECT_EQ(vm::read_file("C:\\ABCD.LST"), f.bytes) << f.what;
    EXPECT_EQ(dir_set(), before) << f.what;
}

INSTANTIATE_TEST_SUITE_P(Files, Unchanged, ::testing::Combine(::testing::Range(0, 9), ::testing::Range(0, 3)));

TEST_F(OrdexTest, SaveWritesTheChangedEntryByTheLineRules)
{
    std::string a = clip_line(clip(1));
    std::string odd = "X.GRA" + std::string(8, ' ') + "$1F   2    40 desc";
    std::string shortline = "SHORT.GRA     5";
    std::string blanks(20, ' ');
    std::string longer = a.substr(0, 67) + "TAIL BEYOND COLUMN 67";
    std::string rest = CRLF + CRLF + shortline + CRLF + blanks + CRLF + longer + CRLF + a;
    vm::write_file("C:\\ABCD.LST", odd + rest);
    Script s;
    s.open().keys("D").keys("described\r").keys("q");
    EXPECT_EQ(s.run(), 0);
    std::string want = pad("X.GRA", 13) + " 31   2    40 " + pad("described", 40) + rest;
    EXPECT_EQ(vm::read_file("C:\\ABCD.LST"), want);
    EXPECT_EQ(dir_set(), std::set<std::string>{"ABCD.LST"});
}

TEST_F(OrdexTest, HundredEntriesSaveAsHundredLines)
{
    auto v = clips(100);
    write_clips(v);
    Script s;
    s.open()
        .each(std::vector<int>(9, KEYPGDN))
        .each(std::vector<int>(9, KEYDOWN))
        .keys("D")
        .keys("last one\r")
        .keys("q");
    EXPECT_EQ(s.run(), 0);
    v[99].desc = "last one";
    std::string got = vm::read_file("C:\\ABCD.LST");
    EXPECT_EQ(got.size(), 100u * 69);
    EXPECT_EQ(got, list_bytes(v));
}

// ---- lines that PIXOR appends while ORDEX runs ---------------------------------------------

struct Meanwhile {
    const char* what;
    std::string loaded;                                    // the file at the start
    std::function<std::string(const std::string&)> change; // the file while ORDEX runs
    bool kept;                                             // what was added follows the saved list
};

std::string added_lines() { return clip_line(clip(7)) + clip_line(clip(8)); }

void PrintTo(const Meanwhile& p, std::ostream* os) { *os << p.what; }

class AppendedMeanwhile : public OrdexTest, public ::testing::WithParamInterface<Meanwhile> {};

TEST_P(AppendedMeanwhile, LinesAreKeptAfterTheList)
{
    const Meanwhile& m = GetParam();
    vm::write_file("C:\\ABCD.LST", m.loaded);
    Script s;
    s.open()
        .then([&] {
            vm::write_file("C:\\ABCD.LST", m.change(vm::read_file("C:\\ABCD.LST")));
            vm::type("D");
        })
        .keys("new words\r")
        .keys("q");
    EXPECT_EQ(s.run(), 0);
    EXPECT_TRUE(s.steps.empty());
    // the list as ORDEX holds it: the loaded entries with entry 1 described
    std::string list;
    for (size_t p = 0; p + 69 <= m.loaded.size() && m.loaded[p] != '\x1a'; p += 69) list += m.loaded.substr(p, 69);
    list.replace(27, 40, pad("new words", 40));
    EXPECT_EQ(vm::read_file("C:\\ABCD.LST"), list + (m.kept ? added_lines() : "")) << m.what;
    EXPECT_EQ(dir_set(), std::set<std::string>{"ABCD.LST"}) << m.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AppendedMeanwhile,
    ::testing::Values(
        Meanwhile{"two lines appended", list_bytes(clips(3)), [](const std::string& f) { return f + added_lines(); },
                  true},
        Meanwhile{"appended through APPENDOPEN over a Ctrl-Z", list_bytes(clips(3)) + "\x1a",
                  [](const std::string& f) { return f.substr(0, f.size() - 1) + added_lines(); }, true},
        Meanwhile{"nothing appended", list_bytes(clips(4)), [](const std::string& f) { return f; }, false},
        Meanwhile{"file replaced by another list", list_bytes(clips(3)),
                  [](const std::string& f) { return list_bytes({clip(9)}) + f.substr(69) + added_lines(); }, false},
        Meanwhile{"file cut shorter", list_bytes(clips(3)), [](const std::string& f) { return f.substr(0, 100); },
                  false},
        Meanwhile{"file emptied", list_bytes(clips(3)), [](const std::string&) { return std::string(); }, false}),
    [](const ::testing::TestParamInfo<Meanwhile>& i) { return "case" + std::to_string(i.index); });

TEST_F(OrdexTest, AppendedLinesSurviveTheSaveFromCtrlBreak)
{
    write_clips(clips(3));
    Script s;
    s.open()
        .keys("D")
        .keys("x\r")
        .then([] {
            bool unended;
            int16_t h = APPENDOPEN("C:\\ABCD.LST", &unended);
            ASSERT_GE(h, 0);
            std::string l = clip_line(clip(4));
            plat::f_write(h, l.data(), (uint16_t)l.size());
            plat::f_close(h);
            vm::ctrl_break();
        })
        .keys("Y");
    EXPECT_EQ(s.run(), 255);
    auto v = clips(3);
    v[0].desc = "x";
    EXPECT_EQ(vm::read_file("C:\\ABCD.LST"), list_bytes(v) + clip_line(clip(4)));
}

// ---- failed saves -------------------------------------------------------------------------------

void failure_shown()
{
    EXPECT_EQ(vm::row_trimmed(2), "\xB3 ORDEX problem ...  \xB3");
    EXPECT_EQ(vm::row_trimmed(6), "ABCD.LST could not be written.  Is the disk full or write-protected?");
    EXPECT_EQ(vm::row_trimmed(7), "The list file was left as it was; changes since its last save are not in it.");
    EXPECT_EQ(vm::cell(1, 6).fg, 7);
    EXPECT_EQ(boops(), 1);
}

// Runs ORDEX on 12 clips, describes entry 1, arranges a fault and quits (Q
// or Ctrl-Break and Y). Returns whether the failure message was shown.
struct SaveRun {
    std::string old_list, new_list;
    std::set<std::string> files;
    bool message = false;
    int code = 0;

    void run(std::function<void()> fault, bool appended, bool by_break)
    {
        vm::reset();
        auto v = clips(12);
        write_clips(v);
        old_list = vm::read_file("C:\\ABCD.LST");
        files = dir_set();
        v[0].desc = "changed";
        new_list = list_bytes(v) + (appended ? added_lines() : "");
        Script s;
        s.open().keys("D").keys("changed\r").then([&] {
            if (appended) {
                vm::write_file("C:\\ABCD.LST", old_list + added_lines());
                old_list += added_lines();
            }
            vm::clear_speaker_log();
            fault();
            if (by_break)
                vm::ctrl_break();
            else
                vm::type("Q");
        });
        if (by_break) s.keys("Y");
        s.then([&] {
            failure_shown();
            message = true;
            if (by_break) {
                vm::type(" ");
                return;
            }
            // Q: the list stays unsaved until the user gives it up
            EXPECT_EQ(vm::row_trimmed(9), "Leave ORDEX without saving them?   Yes or No");
            EXPECT_TRUE(ORDEX.FILECHANGED);
            vm::type("Y");
        });
        code = s.run();
        EXPECT_FALSE(s.ran_out);
        vm::disk_full_after(-1);
        vm::write_protect(false);
    }
};

class FailedSave : public ::testing::TestWithParam<std::tuple<bool, bool>> {};

// Also on a disk that reports a write without room as done.
TEST_P(FailedSave, DiskFullAfterEveryByteCount)
{
    bool appended = std::get<0>(GetParam()), by_break = std::get<1>(GetParam());
    SaveRun probe;
    probe.run([] {}, appended, by_break);
    ASSERT_FALSE(probe.message);
    ASSERT_EQ(vm::read_file("C:\\ABCD.LST"), probe.new_list);
    const long full = (long)probe.new_list.size();
    for (bool lies : {false, true}) {
        SCOPED_TRACE(lies ? "lying disk" : "honest disk");
        for (long n = 0; n <= full; ++n) {
            SaveRun r;
            r.run(
                [n, lies] {
                    vm::disk_full_after(n);
                    vm::disk_lies(lies);
                },
                appended, by_break);
            EXPECT_EQ(r.code, by_break ? 255 : 0) << n;
            std::string now = vm::read_file("C:\\ABCD.LST");
            if (n < full) {
                EXPECT_EQ(now, r.old_list) << "disk full after " << n << " bytes";
                EXPECT_TRUE(r.message) << n;
            } else {
                EXPECT_EQ(now, r.new_list) << n;
                EXPECT_FALSE(r.message) << n;
            }
            EXPECT_EQ(dir_set(), r.files) << "after " << n << " bytes";
            EXPECT_EQ(vm::open_files(), 0) << n;
            if (HasFailure()) return;
        }
    }
}

TEST_P(FailedSave, WriteProtectedDiskOrReadOnlyList)
{
    bool appended = std::get<0>(GetParam()), by_break = std::get<1>(GetParam());
    for (int fault = 0; fault < 2; ++fault) {
        SaveRun r;
        r.run(
            [fault] {
                if (fault == 0)
                    vm::write_protect(true);
                else
                    vm::set_readonly("C:\\ABCD.LST", true);
            },
            appended, by_break);
        EXPECT_TRUE(r.message) << fault;
        EXPECT_EQ(r.code, by_break ? 255 : 0);
        EXPECT_EQ(vm::read_file("C:\\ABCD.LST"), r.old_list) << fault;
        EXPECT_EQ(dir_set(), r.files) << fault;
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, FailedSave, ::testing::Combine(::testing::Bool(), ::testing::Bool()));

// After a failed save at Q the list stays unsaved: No goes back to the
// list, and the next Q saves it once there is room.
TEST_F(OrdexTest, QuitAfterAFailedSaveGoesBackAndSavesAgain)
{
    auto v = clips(3);
    write_clips(v);
    Script s;
    s.open()
        .keys("D")
        .keys("kept\r")
        .then([] {
            vm::disk_full_after(10);
            vm::type("q");
        })
        .then([] {
            failure_shown();
            vm::type("N");
        })
        .then([] {
            EXPECT_EQ(vm::row_trimmed(2).substr(0, 17), "\xB3 PIXOR Work List");
            EXPECT_TRUE(ORDEX.FILECHANGED);
            vm::disk_full_after(-1);
            vm::type("q");
        });
    EXPECT_EQ(s.run(), 0);
    EXPECT_TRUE(s.steps.empty());
    v[0].desc = "kept";
    EXPECT_EQ(vm::read_file("C:\\ABCD.LST"), list_bytes(v));
}

TEST_F(OrdexTest, LeftoverTemporaryNamesAreNotTouched)
{
    // files that happen to have the names a save would use stay as they are
    write_clips(clips(2));
    vm::write_file("C:\\ABCD.$$0", "mine");
    vm::write_file("C:\\ABCD.$$1", "also mine");
    Script s;
    s.open().keys("D").keys("z\r").keys("q");
    EXPECT_EQ(s.run(), 0);
    auto v = clips(2);
    v[0].desc = "z";
    EXPECT_EQ(vm::read_file("C:\\ABCD.LST"), list_bytes(v));
    EXPECT_EQ(vm::read_file("C:\\ABCD.$$0"), "mine");
    EXPECT_EQ(vm::read_file("C:\\ABCD.$$1"), "also mine");
    EXPECT_EQ(dir_set().size(), 5u);
}

// A directory has its name as a file does: a save passes over spare names
// that directories have. With all ten taken the save is refused and says
// so, the list and everything beside it as it was.
TEST_F(OrdexTest, SpareNamesTakenByDirectoriesArePassedOver)
{
    for (int taken : {1, 8, 10}) {
        SCOPED_TRACE(taken);
        vm::reset();
        auto v = clips(2);
        write_clips(v);
        for (int i = 0; i < taken; ++i) {
            const std::string name = "C:\\ABCD.$$" + std::to_string(i);
            if (i == 5)
                vm::write_file(name, "mine");
            else
                vm::make_dir(name);
        }
        const std::set<std::string> there = dir_set();
        Script s;
        s.open().keys("D").keys("z\r").keys("q");
        if (taken == 10)
            s.then([] {
                 EXPECT_EQ(vm::row_trimmed(6), "ABCD.LST could not be written: ABCD.$$0 to .$$9 are all taken.");
                 EXPECT_EQ(vm::row_trimmed(9), "Leave ORDEX without saving them?   Yes or No");
                 vm::type("n");
             })
                .then([] {
                    // back on the list: an Erase is refused with the reason too
                    EXPECT_EQ(green_row(), 8);
                    vm::type("e");
                })
                .keys("y")
                .then([] {
                    EXPECT_EQ(cols(8, 14, 61), "List not saved (.$$n taken) -- nothing erased.  ");
                    vm::type(" ");
                })
                .keys("q")
                .keys("y");
        EXPECT_EQ(s.run(), 0);
        EXPECT_TRUE(s.steps.empty());
        v[0].desc = "z";
        EXPECT_EQ(vm::read_file("C:\\ABCD.LST"), list_bytes(taken == 10 ? clips(2) : v));
        EXPECT_EQ(dir_set(), there);
        if (taken > 5) {
            EXPECT_EQ(vm::read_file("C:\\ABCD.$$5"), "mine");
        }
    }
}

TEST_F(OrdexTest, ListInADirectoryIsSavedThere)
{
    vm::make_dir("C:\\CLIPS");
    write_clips(clips(2), "C:\\CLIPS\\");
    Script s;
    s.open("c:\\clips").keys("D").keys("here\r").keys("q");
    EXPECT_EQ(s.run(), 0);
    auto v = clips(2);
    v[0].desc = "here";
    EXPECT_EQ(vm::read_file("C:\\CLIPS\\ABCD.LST"), list_bytes(v));
    EXPECT_EQ(dir_set("C:\\CLIPS").size(), 3u);
    EXPECT_EQ(dir_set(), std::set<std::string>{"CLIPS"});
}

// Every list a disk can hold, loaded, a line added by PIXOR's append while
// ORDEX runs, entry 1 described, the list saved: every line is still there,
// in order, with the new one after them. A text that is no clip list is
// refused, named by its line, and never written.
TEST_F(OrdexTest, EveryListKeepsEveryLineThroughLoadAndSave)
{
    for (const hostile::List& l : hostile::lists()) {
        SCOPED_TRACE(l.what);
        vm::reset();
        vm::write_file("C:\\ABCD.LST", l.bytes);
        const std::string added = hostile::listline(l.next);
        Script s;
        if (!l.clip_list) {
            s.open().then([&] {
                EXPECT_NE(vm::screen_dump().find("ABCD.LST is not a clip list (line "), std::string::npos);
                vm::ctrl_break();
            });
            s.run();
            EXPECT_EQ(vm::read_file("C:\\ABCD.LST"), l.bytes);
            EXPECT_EQ(dir_set(), std::set<std::string>{"ABCD.LST"});
            continue;
        }
        s.open();
        if (l.asked) s.keys("y");
        s.then([&] {
             bool unended;
             int16_t h = APPENDOPEN("C:\\ABCD.LST", &unended);
             ASSERT_GE(h, 0);
             const std::string text = (unended ? "\r\n" : "") + added;
             EXPECT_EQ(plat::f_write(h, text.data(), (uint16_t)text.size()), (int32_t)text.size());
             plat::f_close(h);
             vm::type("D");
         })
            .keys("hello\r")
            .keys("q");
        EXPECT_EQ(s.run(), 0);
        EXPECT_TRUE(s.steps.empty());
        auto want = hostile::text_lines(l.bytes);
        ASSERT_FALSE(want.empty());
        want[0] = hostile::described(want[0], "hello");
        want.push_back(added.substr(0, 67));
        EXPECT_EQ(hostile::text_lines(vm::read_file("C:\\ABCD.LST")), want);
        EXPECT_EQ(dir_set(), std::set<std::string>{"ABCD.LST"});
    }
}

// Entry 2 described, the list saved: every other line of every list, empty
// ones and their line ends included, stays byte for byte where it stood.
TEST_F(OrdexTest, UntouchedLinesStayByteForByte)
{
    for (const hostile::List& l : hostile::lists()) {
        if (!l.clip_list) continue;
        SCOPED_TRACE(l.what);
        vm::reset();
        vm::write_file("C:\\ABCD.LST", l.bytes);
        Script s;
        s.open();
        if (l.asked) s.keys("y");
        s.key(KEYDOWN).keys("D").keys("hello\r").keys("q");
        EXPECT_EQ(s.run(), 0);
        EXPECT_TRUE(s.steps.empty());
        const std::string line2 = hostile::described(hostile::text_lines(l.bytes).at(1), "hello");
        EXPECT_EQ(vm::read_file("C:\\ABCD.LST"), hostile::with_line(l.bytes, 2, line2));
    }
}

// A text with no list line in it is told at setup: N asks again and leaves
// it as it is, Y works on it, and only the entry changed is rewritten.
TEST_F(OrdexTest, ATextThatIsNoListIsToldAndAsked)
{
    const std::string todo = "TODO\r\nbuy milk\r\n\r\n12\r\n";
    for (const char* answer : {"n", "y"}) {
        SCOPED_TRACE(answer);
        vm::reset();
        vm::write_file("C:\\ABCD.LST", todo);
        Script s;
        s.open().then([&] {
            const std::string screen = vm::screen_dump();
            EXPECT_NE(screen.find("ABCD.LST does not look like a clip list:"), std::string::npos);
            EXPECT_NE(screen.find("no line of it names a clip.  Work on it all the same?"), std::string::npos);
            vm::type(answer);
        });
        if (*answer == 'n') {
            s.then([] {
                EXPECT_NE(vm::screen_dump().find("Please try again."), std::string::npos);
                vm::ctrl_break();
            });
            s.run();
            EXPECT_EQ(vm::read_file("C:\\ABCD.LST"), todo);
            continue;
        }
        s.keys("D").keys("x\r").keys("q");
        EXPECT_EQ(s.run(), 0);
        EXPECT_EQ(vm::read_file("C:\\ABCD.LST"),
                  pad("TODO", 13) + "  0   0     0 " + pad("x", 40) + "\r\nbuy milk\r\n\r\n12\r\n");
    }
}

} // namespace
