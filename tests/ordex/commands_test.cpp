// SPDX-License-Identifier: MIT
// View, Describe, Rename, Erase and the removal of entries.
#include "ordex_fixture.h"
#include "../common/hostile_names.h"

#include <cctype>
#include <functional>

using namespace ot;

namespace {

// ---- removal -------------------------------------------------------------------

struct RemoveCase {
    int entries, target;
    int page, line; // where the highlight is afterwards
    int listmax, pagemax;
};

void PrintTo(const RemoveCase& p, std::ostream* os) { *os << p.target << " of " << p.entries; }

class Removal : public OrdexTest, public ::testing::WithParamInterface<RemoveCase> {};

TEST_P(Removal, EraseKeepsThePagingConsistent)
{
    const RemoveCase rc = GetParam();
    auto v = clips(rc.entries);
    write_clips(v);
    auto rest = v;
    rest.erase(rest.begin() + rc.target - 1);
    Script s;
    s.open()
        .each(goto_entry(rc.target))
        .then([&] {
            ASSERT_NE(green_row(), 0);
            EXPECT_EQ(cols(green_row(), 1, 75), entry_text(v[rc.target - 1]));
            vm::type("e");
        })
        .keys("y")
        .then([&] {
            EXPECT_EQ(ORDEX.LISTMAX, rc.listmax);
            EXPECT_EQ(ORDEX.PAGEMAX, rc.pagemax);
            EXPECT_EQ(ORDEX.PAGE, rc.page);
            EXPECT_EQ(ORDEX.ELEMENT, rc.line);
            EXPECT_EQ(green_row(), rc.line + 7) << vm::screen_dump();
            EXPECT_EQ(cols(rc.line + 7, 1, 75), entry_text(rest[rc.page * 10 + rc.line - 1]));
            int shown = std::min(10, rc.listmax - rc.page * 10);
            for (int n = 1; n <= 10; ++n) {
                if (n <= shown)
                    EXPECT_EQ(cols(n + 7, 1, 75), entry_text(rest[rc.page * 10 + n - 1])) << n;
                else
                    EXPECT_EQ(vm::row_trimmed(n + 7), "") << n;
            }
            EXPECT_EQ(vm::row_trimmed(19), rc.page < rc.pagemax ? "[more]" : "");
            vm::type("q");
        });
    EXPECT_EQ(s.run(), 0);
    EXPECT_TRUE(s.steps.empty());
    EXPECT_FALSE(vm::file_exists("C:\\" + v[rc.target - 1].name));
    EXPECT_EQ(vm::read_file("C:\\ABCD.LST"), list_bytes(rest));
    EXPECT_EQ(dir_set().size(), rest.size() + 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, Removal,
                         ::testing::Values(RemoveCase{11, 11, 0, 1, 10, 0}, // page 1 line 1
                                           RemoveCase{20, 10, 0, 9, 19, 1}, // last line of a full page
                                           RemoveCase{12, 5, 0, 5, 11, 1},  // middle of a page
                                           RemoveCase{3, 3, 0, 2, 2, 0},    // last of the list
                                           RemoveCase{21, 21, 1, 1, 20, 1}, // only entry of the last page
                                           RemoveCase{23, 21, 2, 1, 22, 2}, RemoveCase{23, 22, 2, 2, 22, 2},
                                           RemoveCase{23, 23, 2, 2, 22, 2}));

// The last entry goes, its file erased or missing (dropped at the
// missing-file question): the empty-list dialog on a screen with no line
// of the gone entry left.
TEST_F(OrdexTest, RemovingTheLastEntryLeadsToTheEmptyListDialog)
{
    for (bool missing : {false, true}) {
        SCOPED_TRACE(missing ? "file missing" : "file erased");
        vm::reset();
        auto v = clips(1);
        write_clips(v);
        if (missing) std::remove(vm::host_path("C:\\ABCD1.GRA").c_str());
        Script s;
        s.open().keys("E").keys("Y");
        if (missing)
            s.then([] {
                EXPECT_EQ(cols(8, 14, 60), "File not found -- delete this entry?  Yes or No");
                vm::type("Y");
            });
        s.then([] {
            EXPECT_EQ(vm::row_trimmed(8), "No files in Work List.");
            for (int c : {1, 30, 75}) EXPECT_EQ(vm::cell(c, 8).bg, 0) << c;
            EXPECT_EQ(cols(9, 1, 28), "Erase ABCD.LST?    Yes or No");
            EXPECT_EQ(vm::row_trimmed(10), "");
            vm::type("N");
        });
        EXPECT_EQ(s.run(), 0);
        EXPECT_TRUE(s.steps.empty());
        EXPECT_EQ(vm::read_file("C:\\ABCD.LST"), "");
        EXPECT_EQ(dir_set(), std::set<std::string>{"ABCD.LST"});
    }
}

TEST_F(OrdexTest, ErasePromptAndItsAnswers)
{
    auto v = clips(12);
    write_clips(v);
    std::string before = vm::read_file("C:\\ABCD.LST");
    auto prompt_shown = [] {
        const int r = 10; // line 3
        EXPECT_EQ(cols(r, 1, 15), "ABCD3.GRA      ");
        EXPECT_EQ(cols(r, 16, 44), "Erase this file?    Yes or No");
        EXPECT_EQ(cols(r, 45, 75), std::string(31, ' '));
        for (int c : {1, 16, 37, 44, 75}) {
            EXPECT_EQ(vm::cell(c, r).fg, 15) << c;
            EXPECT_EQ(vm::cell(c, r).bg, 4) << c;
        }
        EXPECT_EQ(vm::cell(36, r).fg, 14);
        EXPECT_EQ(vm::cell(43, r).fg, 14);
        EXPECT_EQ(vm::cell(76, r).bg, 0);
    };
    Script s;
    s.open()
        .each({KEYDOWN, KEYDOWN})
        .keys("e")
        .then([&] {
            prompt_shown();
            vm::type("x");
        })
        .then([&] {
            prompt_shown();
            vm::key(KEYESC);
            vm::key(KEYENTER);
        })
        .then([&] {
            prompt_shown();
            vm::type("n");
        })
        .then([&] {
            EXPECT_EQ(green_row(), 10);
            EXPECT_EQ(cols(10, 1, 75), entry_text(v[2]));
            EXPECT_EQ(vm::cell(40, 10).bg, 2);
            vm::type("q");
        });
    EXPECT_EQ(s.run(), 0);
    EXPECT_TRUE(s.steps.empty());
    EXPECT_EQ(vm::read_file("C:\\ABCD.LST"), before);
    EXPECT_TRUE(vm::file_exists("C:\\ABCD3.GRA"));
}

// A clip file another line still names is never erased, and no rename
// makes two entries name one file: the list names each file it can lose.
TEST_F(OrdexTest, AFileTwoEntriesNameIsKept)
{
    auto v = clips(3);
    write_clips(v);
    const std::string pic1 = vm::read_file("C:\\ABCD1.GRA");
    vm::write_file("C:\\ABCD.LST", list_bytes({v[0], v[1], v[0], v[2]}));
    Script s;
    s.open()
        .keys("e")
        .keys("y")
        .then([] {
            EXPECT_EQ(cols(8, 14, 71), "Another entry names this file: it stays, the entry goes.  ");
            vm::type(" ");
        })
        .then([&] {
            EXPECT_EQ(cols(8, 1, 75), entry_text(v[1]));
            EXPECT_EQ(cols(9, 1, 75), entry_text(v[0]));
            vm::type("r");
        })
        .keys("abcd3.gra\r") // entry 1 (ABCD2) renamed to what entry 3 names: refused
        .then([] {
            EXPECT_EQ(cols(8, 14, 53), "That name is taken -- nothing renamed.  ");
            std::remove(vm::host_path("C:\\ABCD3.GRA").c_str()); // entry 3's file is gone
            vm::type(" ");
        })
        .keys("abcd3.gra\r") // the name asked for again
        .then([] {
            EXPECT_EQ(cols(8, 14, 62), "Another entry has that name -- nothing renamed.  ");
            vm::type(" ");
        })
        .keys("\r") // Enter alone leaves the field
        .keys("q");
    EXPECT_EQ(s.run(), 0);
    EXPECT_TRUE(s.steps.empty());
    EXPECT_EQ(vm::read_file("C:\\ABCD1.GRA"), pic1);
    EXPECT_TRUE(vm::file_exists("C:\\ABCD2.GRA"));
    EXPECT_EQ(vm::read_file("C:\\ABCD.LST"), list_bytes({v[1], v[0], v[2]}));
}

// Another clip list of the folder that names the clip keeps its file on
// Erase: the entry goes, the message names that list, and every other
// file stays as it was. What is no list of the folder does not.
struct OtherList {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files; // written beside the list
    std::vector<std::string> dirs;                          // made
    const char* keeper;                                     // the list named, nullptr: the file goes
};

void PrintTo(const OtherList& p, std::ostream* os) { *os << p.what; }

class EraseBesideOtherLists : public OrdexTest, public ::testing::WithParamInterface<OtherList> {};

TEST_P(EraseBesideOtherLists, KeepsAClipAnotherListNames)
{
    const OtherList& c = GetParam();
    auto v = clips(3);
    write_clips(v);
    for (const std::string& d : c.dirs) vm::make_dir(d);
    for (const auto& f : c.files) vm::write_file(f.first, f.second);
    const std::string pic1 = vm::read_file("C:\\ABCD1.GRA");
    Script s;
    s.open().keys("e").keys("y");
    if (c.keeper)
        s.then([&] {
            const std::string text = std::string(c.keeper) + " names this file too: it stays, the entry goes.  ";
            EXPECT_EQ(cols(8, 14, 13 + (int)text.size()), text);
            EXPECT_EQ(vm::cell(14, 8).bg, 1);
            EXPECT_EQ(boops(), 1);
            vm::type(" ");
        });
    s.then([&] {
        EXPECT_EQ(cols(8, 1, 75), entry_text(v[1]));
        vm::type("q");
    });
    EXPECT_EQ(s.run(), 0);
    EXPECT_TRUE(s.steps.empty());
    EXPECT_EQ(vm::read_file("C:\\ABCD.LST"), list_bytes({v[1], v[2]}));
    if (c.keeper) {
        EXPECT_EQ(vm::read_file("C:\\ABCD1.GRA"), pic1);
    } else {
        EXPECT_FALSE(vm::file_exists("C:\\ABCD1.GRA"));
    }
    for (const auto& f : c.files) EXPECT_EQ(vm::read_file(f.first), f.second) << f.first;
    EXPECT_EQ(vm::open_files(), 0);
}

static std::string others(int n, const std::string& end = "\r\n")
{
    std::string t;
    for (int i = 0; i < n; ++i) t += clip_line(Clip{"WXYZ" + std::to_string(i) + ".GRA", 9, 9}).substr(0, 67) + end;
    return t;
}

INSTANTIATE_TEST_SUITE_P(
    Lists, EraseBesideOtherLists,
    ::testing::Values(
        OtherList{"BEST.LST names it", {{"C:\\BEST.LST", others(2) + clip_line(clip(1))}}, {}, "BEST.LST"},
        OtherList{"another spelling, lower case",
                  {{"C:\\ZZ.LST", others(1) + "abcd1.grax    8   4    29 mine\r\n"}},
                  {},
                  "ZZ.LST"},
        OtherList{"named on line 151, LF line ends, no final line end",
                  {{"C:\\BIG.LST", others(150, "\n") + clip_line(clip(1)).substr(0, 40)}},
                  {},
                  "BIG.LST"},
        OtherList{"the second of two other lists",
                  {{"C:\\AAAA.LST", others(3)}, {"C:\\ZZZZ.LST", clip_line(clip(1))}},
                  {},
                  "ZZZZ.LST"},
        OtherList{"no other list", {}, {}, nullptr},
        OtherList{"other lists name other clips",
                  {{"C:\\BEST.LST", clip_line(clip(10)) + "ABCD1.GR      8   4    29\r\n" + clip_line(clip(2))}},
                  {},
                  nullptr},
        OtherList{"a text file names it", {{"C:\\BEST.TXT", clip_line(clip(1))}}, {}, nullptr},
        OtherList{"a list in a subdirectory names it", {{"C:\\SUB\\BEST.LST", clip_line(clip(1))}}, {}, nullptr},
        OtherList{"a directory named like a list", {}, {"C:\\DIR.LST"}, nullptr}),
    [](const ::testing::TestParamInfo<OtherList>& i) { return "case" + std::to_string(i.index); });

// An entry that names the list file itself is no clip: View, Erase and
// Rename treat it as a missing file, and the list stays.
// Every spelling DOS opens as the list names no clip: View and Erase offer
// to drop the entry, Rename refuses, and the list is neither erased nor
// renamed.
TEST_F(OrdexTest, AnEntryNamingTheListIsNoClip)
{
    for (const char* self_name : {"abcd.lst", "ABCD.LSTX", "ABCD .LST", " ABCD.LST", "ABCD.LST1"}) {
        SCOPED_TRACE(self_name);
        vm::reset();
        auto v = clips(2);
        write_clips(v);
        Clip self{self_name, 5, 5};
        vm::write_file("C:\\ABCD.LST", list_bytes({v[0], self, v[1]}));
        Script s;
        s.open()
            .key(KEYDOWN)
            .keys("v")
            .then([] {
                EXPECT_EQ(cols(9, 14, 51), "File not found -- delete this entry?  ");
                vm::type("n");
            })
            .keys("r")
            .keys("x.gra\r")
            .then([] {
                EXPECT_EQ(cols(9, 14, 49), "File not found -- nothing renamed.  ");
                vm::type(" ");
            })
            .keys("e")
            .keys("y")
            .then([] {
                EXPECT_EQ(cols(9, 14, 51), "File not found -- delete this entry?  ");
                vm::type("y");
            })
            .keys("q");
        EXPECT_EQ(s.run(), 0);
        EXPECT_TRUE(s.steps.empty());
        EXPECT_EQ(vm::read_file("C:\\ABCD.LST"), list_bytes(v));
        EXPECT_FALSE(vm::file_exists("C:\\X.GRA"));
    }
}

// Two spellings of one clip's name: erasing one entry keeps the file the
// other still names.
TEST_F(OrdexTest, TwoSpellingsOfOneClipAreOneFile)
{
    auto v = clips(2);
    write_clips(v);
    Clip other = v[0];
    other.name = "ABCD1.GRAX";
    vm::write_file("C:\\ABCD.LST", list_bytes({v[0], v[1], other}));
    Script s;
    s.open()
        .keys("e")
        .keys("y")
        .then([] {
            EXPECT_EQ(cols(8, 14, 71), "Another entry names this file: it stays, the entry goes.  ");
            vm::type(" ");
        })
        .keys("q");
    EXPECT_EQ(s.run(), 0);
    EXPECT_TRUE(vm::file_exists("C:\\ABCD1.GRA"));
    EXPECT_EQ(vm::read_file("C:\\ABCD.LST"), list_bytes({v[1], other}));
}

class Answers : public OrdexTest, public ::testing::WithParamInterface<bool> {};

const char* const CANNOTERASE = "This file cannot be erased (read-only?) -- entry kept.  ";

// A missing file: the prompt that offers to drop the entry.
TEST_P(Answers, EraseOfAMissingFileOffersToDropTheEntry)
{
    const bool drop = GetParam();
    auto v = clips(4);
    write_clips(v);
    std::remove(vm::host_path("C:\\ABCD2.GRA").c_str());
    std::string before = vm::read_file("C:\\ABCD.LST");
    Script s;
    s.open()
        .key(KEYDOWN)
        .keys("E")
        .keys("Y")
        .then([&] {
            const int r = 9;
            EXPECT_EQ(cols(r, 1, 13), "ABCD2.GRA    ");
            EXPECT_EQ(cols(r, 14, 60), "File not found -- delete this entry?  Yes or No");
            EXPECT_EQ(cols(r, 61, 75), std::string(15, ' '));
            EXPECT_EQ(vm::cell(14, r).bg, 1);
            EXPECT_EQ(vm::cell(75, r).bg, 1);
            EXPECT_EQ(vm::cell(14, r).fg, 15);
            EXPECT_EQ(vm::cell(52, r).fg, 14);
            EXPECT_EQ(vm::cell(59, r).fg, 14);
            EXPECT_EQ(boops(), 1);
            vm::type("?");
        })
        .then([&] {
            EXPECT_EQ(cols(9, 14, 60), "File not found -- delete this entry?  Yes or No");
            vm::type(drop ? "y" : "n");
        })
        .then([&] {
            EXPECT_EQ(ORDEX.LISTMAX, drop ? 3 : 4);
            EXPECT_EQ(green_row(), 9);
            EXPECT_EQ(cols(9, 1, 9), drop ? "ABCD3.GRA" : "ABCD2.GRA");
            vm::type("q");
        });
    EXPECT_EQ(s.run(), 0);
    EXPECT_TRUE(s.steps.empty());
    auto rest = v;
    if (drop) rest.erase(rest.begin() + 1);
    EXPECT_EQ(vm::read_file("C:\\ABCD.LST"), drop ? list_bytes(rest) : before);
}

INSTANTIATE_TEST_SUITE_P(DropOrKeep, Answers, ::testing::Bool());

// A file that is there but cannot be deleted keeps its entry, and the
// message says so; so does a list that cannot be saved without it.
struct EraseFailCase {
    const char* cause;
    std::function<void()> fault;
    const char* message;
};

void PrintTo(const EraseFailCase& p, std::ostream* os) { *os << p.cause; }

class EraseFails : public OrdexTest, public ::testing::WithParamInterface<EraseFailCase> {};

TEST_P(EraseFails, KeepFileAndEntry)
{
    auto v = clips(4);
    write_clips(v);
    std::string before = vm::read_file("C:\\ABCD.LST");
    auto files = dir_set();
    Script s;
    s.open()
        .key(KEYDOWN)
        .then([&] {
            GetParam().fault();
            vm::type("E");
        })
        .keys("Y")
        .then([&] {
            const std::string m = GetParam().message;
            EXPECT_EQ(cols(9, 14, 13 + (int)m.size()), m);
            EXPECT_EQ(vm::cell(14, 9).bg, 4);
            EXPECT_EQ(boops(), 1);
            vm::type(" ");
        })
        .then([&] {
            EXPECT_EQ(ORDEX.LISTMAX, 4);
            EXPECT_EQ(green_row(), 9);
            EXPECT_EQ(cols(9, 1, 75), entry_text(v[1]));
            vm::disk_full_after(-1);
            vm::disk_lies(false);
            vm::write_protect(false);
            vm::type("q");
        });
    EXPECT_EQ(s.run(), 0);
    EXPECT_TRUE(s.steps.empty());
    EXPECT_TRUE(vm::file_exists("C:\\ABCD2.GRA"));
    EXPECT_EQ(vm::read_file("C:\\ABCD.LST"), before);
    EXPECT_EQ(dir_set(), files);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, EraseFails,
    ::testing::Values(EraseFailCase{"read-only", [] { vm::set_readonly("C:\\ABCD2.GRA", true); }, CANNOTERASE},
                      EraseFailCase{"write-protected", [] { vm::write_protect(true); }, CANNOTERASE},
                      EraseFailCase{"disk full", [] { vm::disk_full_after(100); },
                                    "List not saved (disk full?) -- nothing erased.  "},
                      EraseFailCase{"disk full and lying",
                                    [] {
                                        vm::disk_full_after(100);
                                        vm::disk_lies(true);
                                    },
                                    "List not saved (disk full?) -- nothing erased.  "}),
    [](const ::testing::TestParamInfo<EraseFailCase>& i) { return hostile::label(i.param.cause); });

// Rename and Erase take effect in the list at once: a save declined at the
// end (Ctrl-Break, then N) loses only the descriptions, and the list never
// names a file that is gone.
TEST_F(OrdexTest, RenameAndEraseAreInTheListEvenWhenTheSaveIsDeclined)
{
    auto v = clips(4);
    write_clips(v);
    Script s;
    s.open()
        .keys("R")
        .keys("first.gra\r")
        .key(KEYDOWN)
        .keys("E")
        .keys("Y")
        .keys("D")
        .keys("lost\r")
        .then([] { vm::ctrl_break(); })
        .keys("N");
    EXPECT_EQ(s.run(), 255);
    auto w = v;
    w[0].name = "FIRST.GRA";
    w.erase(w.begin() + 1);
    EXPECT_EQ(vm::read_file("C:\\ABCD.LST"), list_bytes(w));
    EXPECT_EQ(dir_set(), (std::set<std::string>{"ABCD.LST", "FIRST.GRA", "ABCD3.GRA", "ABCD4.GRA"}));
}

class Disk : public OrdexTest, public ::testing::WithParamInterface<bool> {};
INSTANTIATE_TEST_SUITE_P(HonestOrLying, Disk, ::testing::Bool());

// A rename whose list cannot be saved is undone: the file keeps its name.
TEST_P(Disk, RenameThatCannotBeSavedIsUndone)
{
    const bool lies = GetParam();
    auto v = clips(3);
    write_clips(v);
    std::string before = vm::read_file("C:\\ABCD.LST");
    Script s;
    s.open()
        .then([lies] {
            vm::disk_full_after(68);
            vm::disk_lies(lies);
            vm::type("R");
        })
        .keys("new.gra\r")
        .then([&] {
            EXPECT_EQ(cols(8, 14, 62), "List not saved (disk full?) -- nothing renamed.  ");
            EXPECT_EQ(boops(), 1);
            vm::type(" ");
        })
        .then([&] {
            EXPECT_EQ(cols(8, 1, 75), entry_text(v[0]));
            EXPECT_FALSE(ORDEX.FILECHANGED);
            vm::type("q");
        });
    EXPECT_EQ(s.run(), 0);
    EXPECT_TRUE(s.steps.empty());
    EXPECT_TRUE(vm::file_exists("C:\\ABCD1.GRA"));
    EXPECT_FALSE(vm::file_exists("C:\\NEW.GRA"));
    EXPECT_EQ(vm::read_file("C:\\ABCD.LST"), before);
}

// ---- describe ---------------------------------------------------------------------

struct DescribeCase {
    const char* typed;
    const char* stored; // nullptr: unchanged
};

void PrintTo(const DescribeCase& p, std::ostream* os) { *os << "typed " << shown(p.typed); }

class Describe : public OrdexTest, public ::testing::WithParamInterface<DescribeCase> {};

const std::string OVERLONGTYPED = std::string(hostile::overlong()) + "\r";
const std::string OVERLONGKEPT(hostile::overlong(), 40);

TEST_P(Describe, TakesAtMostFortyCharacters)
{
    const DescribeCase dc = GetParam();
    auto v = clips(3);
    write_clips(v);
    std::string before = vm::read_file("C:\\ABCD.LST");
    Script s;
    s.open()
        .key(KEYDOWN)
        .keys("D")
        .then([&] {
            EXPECT_EQ(vm::cursor_col(), 36);
            EXPECT_EQ(vm::cursor_row(), 9);
            EXPECT_TRUE(vm::cursor_visible());
            for (int c : {36, 75}) {
                EXPECT_EQ(vm::cell(c, 9).bg, 7) << c;
                EXPECT_EQ(vm::cell(c, 9).ch, ' ') << c;
            }
            EXPECT_EQ(vm::cell(35, 9).bg, 2);
            EXPECT_EQ(vm::cell(76, 9).bg, 0);
            vm::type(dc.typed);
        })
        .then([&] {
            Clip c = v[1];
            if (dc.stored) c.desc = dc.stored;
            EXPECT_EQ(vm::row_text(9), entry_text(c) + "     ");
            EXPECT_EQ(vm::cell(75, 9).bg, 2);
            EXPECT_EQ(vm::cell(76, 9).bg, 0);
            EXPECT_EQ(vm::row_trimmed(10), entry_text(v[2]));
            EXPECT_FALSE(vm::cursor_visible());
            EXPECT_EQ(ORDEX.FILECHANGED, dc.stored != nullptr);
            vm::type("Q");
        });
    EXPECT_EQ(s.run(), 0);
    EXPECT_TRUE(s.steps.empty());
    if (!dc.stored) {
        EXPECT_EQ(vm::read_file("C:\\ABCD.LST"), before);
    } else {
        auto w = v;
        w[1].desc = dc.stored;
        EXPECT_EQ(vm::read_file("C:\\ABCD.LST"), list_bytes(w));
    }
}

INSTANTIATE_TEST_SUITE_P(Inputs, Describe,
                         ::testing::Values(DescribeCase{"\r", nullptr}, DescribeCase{"\x1b\r", nullptr},
                                           DescribeCase{"Sunset over the bay\r", "Sunset over the bay"},
                                           DescribeCase{"  keeps case AND blanks  \r", "  keeps case AND blanks  "},
                                           DescribeCase{"old text\x1bnew\r", "new"},
                                           DescribeCase{"abcd\b\bxy\r", "abxy"},
                                           DescribeCase{"123456789012345678901234567890123456789012345\r",
                                                        "1234567890123456789012345678901234567890"},
                                           DescribeCase{OVERLONGTYPED.c_str(), OVERLONGKEPT.c_str()}));

// ---- rename ------------------------------------------------------------------------

const char* const INVALIDNAME = "Not a valid DOS file name -- nothing renamed.  ";
const char* const TAKENNAME = "That name is taken -- nothing renamed.  ";

struct RenameCase {
    std::string typed;
    std::string stored;  // empty: nothing renamed
    const char* message; // on the entry's row, nullptr: none
};

void PrintTo(const RenameCase& p, std::ostream* os) { *os << "typed " << shown(p.typed); }

class Rename : public OrdexTest, public ::testing::WithParamInterface<RenameCase> {};

// After every rename the list names exactly the file on the disk.
TEST_P(Rename, RenamesTheClipFile)
{
    const RenameCase rc = GetParam();
    auto v = clips(3);
    write_clips(v);
    vm::write_file("C:\\TAKEN.GRA", "x");
    vm::make_dir("C:\\SUB");
    std::string before = vm::read_file("C:\\ABCD.LST");
    std::string pic = vm::read_file("C:\\ABCD2.GRA");
    auto files = dir_set();
    auto sub = dir_set("C:\\SUB");
    Script s;
    s.open().key(KEYDOWN).keys("r").then([&] {
        EXPECT_EQ(vm::cursor_col(), 1);
        EXPECT_EQ(vm::cursor_row(), 9);
        EXPECT_TRUE(vm::cursor_visible());
        EXPECT_EQ(cols(9, 1, 12), std::string(12, ' '));
        EXPECT_EQ(vm::cell(1, 9).bg, 7);
        EXPECT_EQ(vm::cell(12, 9).bg, 7);
        EXPECT_EQ(vm::cell(13, 9).bg, 2);
        vm::type(rc.typed);
    });
    if (rc.message)
        s.then([&] {
             const std::string m = rc.message;
             EXPECT_EQ(cols(9, 14, 13 + (int)m.size()), m);
             EXPECT_EQ(cols(9, 14 + (int)m.size(), 75), std::string(62 - m.size(), ' '));
             EXPECT_EQ(vm::cell(14, 9).bg, 4);
             EXPECT_EQ(vm::cell(75, 9).bg, 4);
             // each character beyond the field's 12, and the message
             const int typed = (int)rc.typed.size() - 1;
             EXPECT_EQ(boops(), 1 + (typed > 12 ? typed - 12 : 0));
             vm::type("x");
         }).then([] {
            // the field again, empty: x only closed the message
            EXPECT_EQ(vm::cursor_col(), 1);
            EXPECT_TRUE(vm::cursor_visible());
            EXPECT_EQ(cols(9, 1, 12), std::string(12, ' '));
            EXPECT_EQ(vm::cell(1, 9).bg, 7);
            vm::type("\r");
        });
    s.then([&] {
        Clip c = v[1];
        if (!rc.stored.empty()) c.name = rc.stored;
        EXPECT_EQ(cols(9, 1, 75), entry_text(c));
        EXPECT_EQ(vm::cell(1, 9).bg, 2);
        EXPECT_FALSE(vm::cursor_visible());
        if (!rc.message) {
            EXPECT_EQ(boops(), 0);
        }
        EXPECT_FALSE(ORDEX.FILECHANGED) << "a rename is saved at once";
        if (!rc.stored.empty()) {
            // saved before ORDEX ends
            auto w = v;
            w[1].name = rc.stored;
            EXPECT_EQ(vm::read_file("C:\\ABCD.LST"), list_bytes(w));
        }
        vm::type("Q");
    });
    EXPECT_EQ(s.run(), 0);
    EXPECT_TRUE(s.steps.empty());
    if (!rc.stored.empty()) {
        EXPECT_FALSE(vm::file_exists("C:\\ABCD2.GRA"));
        EXPECT_EQ(vm::read_file("C:\\" + rc.stored), pic);
        auto w = v;
        w[1].name = rc.stored;
        EXPECT_EQ(vm::read_file("C:\\ABCD.LST"), list_bytes(w));
    } else {
        EXPECT_EQ(vm::read_file("C:\\ABCD2.GRA"), pic);
        EXPECT_EQ(vm::read_file("C:\\ABCD.LST"), before);
        EXPECT_EQ(dir_set(), files);
        EXPECT_EQ(dir_set("C:\\SUB"), sub);
    }
}

std::vector<RenameCase> renamecases()
{
    std::vector<RenameCase> v = {
        {"abc.gra\r", "ABC.GRA", nullptr},
        {"abc.gra   \r", "ABC.GRA", nullptr},
        {"\r", "", nullptr},
        {"sunset\r", "SUNSET.GRA", nullptr},
        {"sunset.pic\r", "SUNSET.PIC", nullptr}, // no extension: .GRA
        {"taken\r", "", TAKENNAME},
        {"abcd2\r", "", nullptr}, // TAKEN.GRA, its own name
        {"sunset.\r", "", INVALIDNAME},
        {"abcdefghi\r", "", INVALIDNAME},
        {"x\x1b\r", "", nullptr},
        {"abcd2.gra\r", "", nullptr}, // its own name: nothing to do
        {"taken.gra\r", "", TAKENNAME},
        {"ABCD3.GRA\r", "", TAKENNAME},
        {"longername.gra\r", "", INVALIDNAME},
        {"SUB\\X.GRA\r", "", INVALIDNAME},
        {"SUB/X.GRA\r", "", INVALIDNAME},
        {"\\X.GRA\r", "", INVALIDNAME},
    };
    for (const hostile::Name& n : hostile::names()) {
        if (!n.typeable()) continue;
        if (n.dosname) {
            std::string u = n.text;
            for (char& c : u) c = (char)std::toupper((unsigned char)c);
            if (u.find('.') == std::string::npos) u += ".GRA";
            v.push_back({std::string(n.text) + "\r", u, nullptr});
        } else {
            v.push_back({std::string(n.text) + "\r", "", INVALIDNAME});
        }
    }
    return v;
}

INSTANTIATE_TEST_SUITE_P(Names, Rename, ::testing::ValuesIn(renamecases()),
                         [](const ::testing::TestParamInfo<RenameCase>& i) {
                             return std::to_string(i.index) + "_" +
                                 hostile::label(i.param.typed.substr(0, i.param.typed.size() - 1).c_str());
                         });

// The key that closes a refused name's message only closes it, whole: an
// extended key leaves no code behind for the field asked again (F10's is
// 'D', Insert's 'R'), a letter is not taken as a command. Typing r and a
// name after the message renames to that name.
TEST_F(OrdexTest, KeyClosingARenameMessageIsNotPassedOn)
{
    for (int closing : {256 + 68, 256 + 82, (int)'r', (int)'d'}) {
        SCOPED_TRACE(closing);
        SetUp();
        auto v = clips(3);
        write_clips(v);
        const std::string pic = vm::read_file("C:\\ABCD2.GRA");
        Script s;
        s.open()
            .key(KEYDOWN)
            .keys("r")
            .keys("a*.gra\r")
            .then([&] {
                EXPECT_EQ(cols(9, 14, 60), INVALIDNAME);
                vm::key(closing);
            })
            .then([&] {
                EXPECT_EQ(cols(9, 1, 12), std::string(12, ' ')) << "the field again, empty";
                EXPECT_TRUE(vm::cursor_visible());
                vm::type("new1.gra\r");
            })
            .then([&] {
                Clip c = v[1];
                c.name = "NEW1.GRA";
                EXPECT_EQ(cols(9, 1, 75), entry_text(c));
                EXPECT_FALSE(vm::cursor_visible());
                vm::type("q");
            });
        EXPECT_EQ(s.run(), 0);
        EXPECT_TRUE(s.steps.empty());
        EXPECT_EQ(vm::read_file("C:\\NEW1.GRA"), pic);
        auto w = v;
        w[1].name = "NEW1.GRA";
        EXPECT_EQ(vm::read_file("C:\\ABCD.LST"), list_bytes(w)) << "no description from the name typed";
    }
}

// ---- view --------------------------------------------------------------------------

struct ViewCase {
    int w, h;
};

void PrintTo(const ViewCase& p, std::ostream* os) { *os << p.w << " x " << p.h; }

class ViewShows : public OrdexTest, public ::testing::WithParamInterface<ViewCase> {};

TEST_P(ViewShows, TheClipAtTheTopLeftOfAClearedScreen)
{
    const ViewCase vc = GetParam();
    Clip c{"ABCD1.GRA", vc.w, vc.h};
    vm::write_file("C:\\ABCD.LST", clip_line(c) + clip_line(clip(2)));
    std::string pic = picture(vc.w, vc.h, 5);
    // more bytes than the header announces: they are not read
    vm::write_file("C:\\ABCD1.GRA", pic + std::string(300, '\x77'));
    memset(vm::framebuffer(), 0x99, 0x8000);
    Script s;
    // keys typed with the V are discarded before the wait for a key
    s.open()
        .keys("vxyz")
        .then([&] {
            EXPECT_EQ(vm::video_mode(), 9);
            ASSERT_GE(vm::mode_calls().size(), 1u);
            EXPECT_EQ(vm::mode_calls().back(), 9);
            int bad = 0;
            for (int y = 0; y < 200; ++y)
                for (int x = 0; x < 320; ++x) {
                    int want = x < vc.w && y < vc.h ? (x + 2 * y + 5) & 15 : 0;
                    bad += fb_pixel(x, y) != want;
                }
            EXPECT_EQ(bad, 0);
            EXPECT_EQ(vm::open_files(), 0);
            vm::key(KEYDOWN); // ends the wait with its first code; the second is dropped
        })
        .then([&] {
            EXPECT_EQ(vm::video_mode(), 3);
            EXPECT_EQ(vm::mode_calls().back(), 3);
            EXPECT_EQ(vm::row_trimmed(2), "\xB3 PIXOR Work List:  ABCD.LST \xB3");
            EXPECT_EQ(green_row(), 8);
            vm::type("q");
        });
    EXPECT_EQ(s.run(), 0);
    EXPECT_TRUE(s.steps.empty());
    EXPECT_EQ(vm::read_file("C:\\ABCD.LST"), clip_line(c) + clip_line(clip(2)));
}

INSTANTIATE_TEST_SUITE_P(Sizes, ViewShows,
                         ::testing::Values(ViewCase{320, 200}, ViewCase{1, 1}, ViewCase{17, 9}, ViewCase{319, 3},
                                           ViewCase{2, 200}));

TEST_F(OrdexTest, ViewRoundsTheWidthDownToWholePixels)
{
    vm::write_file("C:\\ABCD.LST", clip_line(clip(1)));
    std::string pic = picture(6, 2, 1);
    pic[0] = 6 * 4 + 3; // 27 bits: 6 pixels
    vm::write_file("C:\\ABCD1.GRA", pic);
    Script s;
    s.open()
        .keys("V")
        .then([&] {
            EXPECT_EQ(vm::video_mode(), 9);
            EXPECT_EQ(fb_pixel(5, 1), (5 + 2 + 1) & 15);
            EXPECT_EQ(fb_pixel(6, 0), 0);
            vm::type(" ");
        })
        .keys("q");
    EXPECT_EQ(s.run(), 0);
}

struct BadFile {
    const char* what;
    std::string bytes;
};

void PrintTo(const BadFile& p, std::ostream* os) { *os << p.what; }

class ViewRefuses : public OrdexTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(ViewRefuses, AnUnreadableFile)
{
    vm::write_file("C:\\ABCD.LST", list_bytes(clips(3)));
    vm::write_file("C:\\ABCD2.GRA", GetParam().bytes);
    Script s;
    s.open()
        .key(KEYDOWN)
        .keys("V")
        .then([] {
            const int r = 9;
            EXPECT_EQ(cols(r, 1, 13), "ABCD2.GRA    ");
            EXPECT_EQ(cols(r, 14, 62), "File format unreadable -- suggest you Erase it.  ");
            EXPECT_EQ(cols(r, 63, 75), std::string(13, ' '));
            for (int c : {1, 14, 62, 75}) {
                EXPECT_EQ(vm::cell(c, r).fg, 15) << c;
                EXPECT_EQ(vm::cell(c, r).bg, 3) << c;
            }
            EXPECT_EQ(vm::cell(76, r).bg, 0);
            EXPECT_EQ(boops(), 1);
            EXPECT_EQ(vm::video_mode(), 3);
            for (uint8_t m : vm::mode_calls()) EXPECT_NE(m & 0x7F, 9);
            vm::type("k");
        })
        .then([] {
            EXPECT_EQ(green_row(), 9);
            EXPECT_EQ(vm::cell(40, 9).bg, 2);
            EXPECT_FALSE(ORDEX.FILECHANGED);
            vm::type("q");
        });
    EXPECT_EQ(s.run(), 0) << GetParam().what;
    EXPECT_TRUE(s.steps.empty()) << GetParam().what;
    EXPECT_EQ(vm::read_file("C:\\ABCD.LST"), list_bytes(clips(3)));
    EXPECT_EQ(vm::open_files(), 0) << GetParam().what;
}

static std::string header(int bits, int rows)
{
    return std::string{(char)(bits & 255), (char)(bits >> 8), (char)(rows & 255), (char)(rows >> 8)};
}

INSTANTIATE_TEST_SUITE_P(
    Files, ViewRefuses,
    ::testing::Values(BadFile{"empty", ""}, BadFile{"one byte", "\x28"},
                      BadFile{"three bytes", header(40, 2).substr(0, 3)}, BadFile{"header only", header(40, 2)},
                      BadFile{"one byte short", picture(10, 2).substr(0, picture(10, 2).size() - 1)},
                      BadFile{"321 pixels", header(1284, 1) + std::string(200, 0)},
                      BadFile{"201 rows", header(4, 201) + std::string(201, 0)},
                      BadFile{"width 0", header(3, 5) + std::string(20, 0)},
                      BadFile{"height 0", header(40, 0) + std::string(20, 0)},
                      BadFile{"huge header", header(0xFFFF, 0xFFFF) + std::string(40000, 1)}),
    [](const ::testing::TestParamInfo<BadFile>& i) { return "file" + std::to_string(i.index); });

TEST_F(OrdexTest, ViewOfAMissingFileOffersToDropTheEntry)
{
    auto v = clips(3);
    write_clips(v);
    std::remove(vm::host_path("C:\\ABCD1.GRA").c_str());
    Script s;
    s.open()
        .keys("v")
        .then([] {
            EXPECT_EQ(cols(8, 14, 60), "File not found -- delete this entry?  Yes or No");
            EXPECT_EQ(vm::cell(14, 8).bg, 1);
            vm::type("y");
        })
        .then([&] {
            EXPECT_EQ(ORDEX.LISTMAX, 2);
            EXPECT_EQ(cols(8, 1, 75), entry_text(v[1]));
            vm::type("q");
        });
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(vm::read_file("C:\\ABCD.LST"), list_bytes({v[1], v[2]}));
}

// ---- names that point outside the list's directory ------------------------------------

struct OutsideName {
    const char* field;  // the name in the list line
    const char* victim; // the file it would reach
};

void PrintTo(const OutsideName& p, std::ostream* os) { *os << shown(p.field); }

class OutsideNames : public OrdexTest, public ::testing::WithParamInterface<OutsideName> {};

TEST_P(OutsideNames, AreTreatedAsMissingFiles)
{
    const OutsideName on = GetParam();
    vm::make_dir("C:\\CLIPS");
    vm::make_dir("C:\\CLIPS\\SUB");
    vm::make_dir("D:\\");
    std::string pic = picture(8, 8);
    vm::write_file(on.victim, pic);
    Clip c{on.field, 8, 8};
    vm::write_file("C:\\CLIPS\\ABCD.LST", clip_line(c) + clip_line(clip(2)));
    vm::write_file("C:\\CLIPS\\ABCD2.GRA", picture(10, 5));
    auto missing_prompt = [](const char* then) {
        return [then] {
            EXPECT_EQ(cols(8, 14, 51), "File not found -- delete this entry?  ") << vm::screen_dump();
            vm::type(then);
        };
    };
    Script s;
    s.open("C:\\CLIPS")
        .keys("V")
        .then(missing_prompt("N"))
        .keys("E")
        .keys("Y")
        .then(missing_prompt("N"))
        .keys("R")
        .keys("PLAIN.GRA\r")
        .then([] {
            EXPECT_EQ(cols(8, 14, 49), "File not found -- nothing renamed.  ");
            EXPECT_EQ(boops(), 3); // two prompts and the refused rename
            vm::type("Q");
        })
        .keys("Q");
    EXPECT_EQ(s.run(), 0) << on.field;
    EXPECT_TRUE(s.steps.empty()) << on.field;
    for (uint8_t m : vm::mode_calls()) EXPECT_NE(m & 0x7F, 9) << on.field;
    EXPECT_EQ(vm::read_file(on.victim), pic) << on.field;
    EXPECT_FALSE(vm::file_exists("C:\\CLIPS\\PLAIN.GRA"));
    EXPECT_EQ(vm::read_file("C:\\CLIPS\\ABCD.LST"), clip_line(c) + clip_line(clip(2)));
}

INSTANTIATE_TEST_SUITE_P(
    Fields, OutsideNames,
    ::testing::Values(OutsideName{"..\\OUT.GRA", "C:\\OUT.GRA"}, OutsideName{"../OUT.GRA", "C:\\OUT.GRA"},
                      OutsideName{"\\OUT.GRA", "C:\\OUT.GRA"}, OutsideName{"SUB\\OUT.GRA", "C:\\CLIPS\\SUB\\OUT.GRA"},
                      OutsideName{"D:OUT.GRA", "D:\\OUT.GRA"}, OutsideName{"C:OUT.GRA", "C:\\OUT.GRA"}),
    [](const ::testing::TestParamInfo<OutsideName>& i) { return "name" + std::to_string(i.index); });

} // namespace
