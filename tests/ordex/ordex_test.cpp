// SPDX-License-Identifier: MIT
// Start-up (machine and memory checks, setup dialog, loading limits) and
// the ends of a run (quit, Ctrl-Break, a fatal run-time error).
#include "ordex_fixture.h"
#include "../common/hostile_names.h"

#include <cctype>
#include <cstring>
#include "platform/platform.h"

using namespace ot;

namespace {

// ---- machine check ----------------------------------------------------------------

struct TailCase {
    const char* tail;
    bool tandy; // the machine is recognised
    bool asked; // the machine-check dialog appears
};

void PrintTo(const TailCase& p, std::ostream* os)
{
    *os << "tail " << shown(p.tail) << (p.tandy ? "" : ", not recognised");
}

class MachineCheck : public OrdexTest, public ::testing::WithParamInterface<TailCase> {};

TEST_P(MachineCheck, AskedOnlyWhenNeeded)
{
    const TailCase tc = GetParam();
    if (!tc.tandy) vm::poke(0xFFFFE, 0xFE);
    vm::set_command_tail(tc.tail);
    write_clips(clips(2));
    bool asked = false;
    Script s;
    s.then([&] {
        asked = vm::row_trimmed(5) == "I can't identify this computer.";
        vm::type(asked ? "y" : "ABCD\r\r");
    });
    if (tc.asked) s.open();
    s.keys("q");
    EXPECT_EQ(s.run(), 0) << tc.tail;
    EXPECT_EQ(asked, tc.asked) << tc.tail;
    EXPECT_TRUE(s.steps.empty()) << tc.tail;
}

INSTANTIATE_TEST_SUITE_P(Tails, MachineCheck,
                         ::testing::Values(TailCase{"", true, false}, TailCase{"", false, true},
                                           TailCase{" /T", false, false}, TailCase{" /t", false, false},
                                           TailCase{" /T more", false, false}, TailCase{" T", false, true},
                                           TailCase{"  /t  ", false, false}));

// An option ORDEX does not know: the usage line, exit code 1, nothing else.
TEST_F(OrdexTest, UnknownOptionsGetTheUsageLine)
{
    for (const char* tail : {" /T /NONEXISTENT", " /X", " /TT", " /", " abc /t/x"}) {
        vm::reset();
        write_clips(clips(2));
        const std::string before = vm::read_file("C:\\ABCD.LST");
        vm::set_command_tail(tail);
        Script s;
        EXPECT_EQ(s.run(), 1) << tail;
        EXPECT_EQ(s.waits, 0) << tail << ": no key was asked for";
        EXPECT_EQ(vm::row_trimmed(1), "Usage: ORDEX [/T]   (/T: skip the test for a Tandy 1000)") << tail;
        EXPECT_EQ(vm::row_trimmed(2), "") << tail;
        EXPECT_EQ(vm::read_file("C:\\ABCD.LST"), before);
        EXPECT_EQ(dir_set().size(), 3u);
    }
}

TEST_F(OrdexTest, MachineCheckDialogAndNo)
{
    vm::poke(0xFFFFE, 0x00);
    Script s;
    auto dialog = [] {
        EXPECT_EQ(vm::row_trimmed(2), "\xB3 ORDEX will work only on a Tandy 1000 \xB3");
        EXPECT_EQ(vm::row_trimmed(4), "");
        EXPECT_EQ(vm::row_trimmed(5), "I can't identify this computer.");
        EXPECT_EQ(vm::row_trimmed(6), "Is it a Tandy 1000?   Yes or No");
        EXPECT_EQ(vm::cell(1, 5).fg, 7);
        EXPECT_EQ(vm::cell(1, 6).fg, 7);
        EXPECT_EQ(vm::cell(23, 6).fg, 15);
        EXPECT_EQ(vm::cell(24, 6).fg, 7);
        EXPECT_EQ(vm::cell(30, 6).fg, 15);
        EXPECT_EQ(vm::cell(31, 6).fg, 7);
        EXPECT_FALSE(vm::cursor_visible());
    };
    s.then([&] {
         dialog();
         vm::type("x\r\x1b");
     }).then([&] {
        dialog();
        vm::type("n");
    });
    EXPECT_EQ(s.run(), 0);
    EXPECT_TRUE(s.steps.empty());
    // no exit routine was installed yet: the dialog stays on the screen
    EXPECT_EQ(vm::row_trimmed(5), "I can't identify this computer.");
    EXPECT_EQ(vm::cursor_row(), 7);
    EXPECT_TRUE(vm::cursor_visible());
}

// ---- memory ---------------------------------------------------------------------------

struct MemoryCase {
    uint16_t paras;
    const char* missing; // nullptr: enough
};

void PrintTo(const MemoryCase& p, std::ostream* os) { *os << p.paras << " paragraphs"; }

class Memory : public OrdexTest, public ::testing::WithParamInterface<MemoryCase> {};

TEST_P(Memory, NeedsSixteenKilobytes)
{
    const MemoryCase mc = GetParam();
    vm::set_free_paragraphs(mc.paras);
    write_clips(clips(1));
    Script s;
    s.open().keys("q");
    int code = s.run();
    EXPECT_EQ(code, 0);
    if (mc.missing) {
        EXPECT_EQ(s.waits, 0);
        EXPECT_EQ(vm::row_trimmed(2), "\xB3 ORDEX Memory Problem \xB3");
        EXPECT_EQ(vm::row_trimmed(4), "");
        EXPECT_EQ(vm::row_trimmed(5), "Your computer has insufficient memory available to protect the");
        EXPECT_EQ(vm::row_trimmed(6), "graphics screen area.  Can you clear something out and try again?");
        EXPECT_EQ(vm::row_trimmed(7), std::string("ORDEX needs only ") + mc.missing + " bytes more.");
        EXPECT_EQ(vm::cell(1, 5).fg, 7);
    } else {
        EXPECT_EQ(s.waits, 2);
        EXPECT_TRUE(s.steps.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Paragraphs, Memory,
                         ::testing::Values(MemoryCase{640, "6144"}, MemoryCase{0, "16384"}, MemoryCase{1023, "16"},
                                           MemoryCase{1024, nullptr}, MemoryCase{0xAFFF, nullptr},
                                           MemoryCase{0xFFFF, nullptr}));

// ---- setup dialog -----------------------------------------------------------------------

// Each refused answer gets a line that says what is wrong, and the question
// whose answer it was is asked again: a short name the name, a directory or
// drive that does not exist the path, a list that does not exist the name.
TEST_F(OrdexTest, SetupSaysWhatIsWrongAndAsksThatQuestionAgain)
{
    vm::make_dir("C:\\CLIPS");
    write_clips(clips(2), "C:\\CLIPS\\");
    const std::string PATHQ = "  [Optional] full pathname to ABCD?";
    auto refused = [&](int row, const std::string& why, const std::string& next) {
        EXPECT_EQ(vm::row_trimmed(row), "");
        EXPECT_EQ(vm::row_trimmed(row + 1), why);
        EXPECT_EQ(vm::row_trimmed(row + 2), "Please try again.");
        EXPECT_EQ(vm::row_trimmed(row + 3), "");
        EXPECT_EQ(vm::row_trimmed(row + 4), next);
    };
    Script s;
    s.then([] {
         EXPECT_EQ(vm::row_trimmed(2), "\xB3 ORDEX 1.01 \xB3");
         EXPECT_EQ(vm::row_trimmed(4), "Esc leaves ORDEX.  Enter alone at the path: the current directory.");
         EXPECT_EQ(vm::row_trimmed(5), "Four letter name for the clip list? ....");
         EXPECT_EQ(vm::cursor_col(), 37);
         EXPECT_EQ(vm::cursor_row(), 5);
         EXPECT_EQ(vm::cell(1, 5).fg, 7);
         vm::type("abc\r");
     })
        .then([] {
            EXPECT_EQ(vm::row_trimmed(5), "Four letter name for the clip list? abc.");
            EXPECT_EQ(vm::row_trimmed(6), "The name must have four characters.  Please try again.");
            EXPECT_EQ(vm::row_trimmed(7), "Four letter name for the clip list? ....");
            EXPECT_EQ(boops(), 1);
            vm::type("abcdef\r");
        })
        .then([&] {
            EXPECT_EQ(vm::row_trimmed(7), "Four letter name for the clip list? abcd");
            EXPECT_EQ(vm::row_trimmed(8), PATHQ);
            vm::type("c:\\nowhere\r");
        })
        .then([&] {
            refused(9, "C:\\NOWHERE\\ does not exist.", PATHQ);
            vm::type("q:\r");
        })
        .then([&] {
            refused(14, "Q:\\ does not exist.", PATHQ);
            vm::type("c:\\\r");
        })
        .then([&] {
            refused(19, "C:\\ABCD.LST does not exist.", "Four letter name for the clip list? ....");
            vm::type("abcd\rc:\\clips\r");
        })
        .then([] {
            EXPECT_EQ(vm::row_trimmed(2), "\xB3 PIXOR Work List:  C:\\CLIPS\\ABCD.LST \xB3");
            EXPECT_EQ(ORDEX.FILEPATH.size(), 9);
            EXPECT_EQ(std::string(ORDEX.FILENAME4.c_str()), "ABCD");
            vm::type("q");
        });
    EXPECT_EQ(s.run(), 0);
    EXPECT_TRUE(s.steps.empty());
}

// A list looked for without a drive (Enter alone, or a relative path) is
// named as typed, and the message says it was looked for in the current
// directory.
TEST_F(OrdexTest, SetupSaysWhereAListWithoutADriveWasLookedFor)
{
    struct Case {
        const char* typed;
        const char* why;
    };
    for (const Case& c : {Case{"\r", "ABCD.LST does not exist.  Looked in the current directory."},
                          Case{"sub\r", "SUB\\ does not exist.  Looked in the current directory."},
                          Case{"c:\\work\r", "C:\\WORK\\ABCD.LST does not exist."}}) {
        SCOPED_TRACE(shown(c.typed));
        vm::reset();
        vm::make_dir("C:\\WORK");
        vm::set_current_dir("C:\\WORK");
        Script s;
        s.keys(std::string("abcd\r") + c.typed).then([&] {
            EXPECT_EQ(vm::row_trimmed(7), "");
            EXPECT_EQ(vm::row_trimmed(8), c.why);
            EXPECT_EQ(vm::row_trimmed(9), "Please try again.");
            vm::type("\x1b");
        });
        EXPECT_EQ(s.run(), 0) << vm::screen_dump();
        EXPECT_TRUE(s.steps.empty());
    }
}

// Esc or Ctrl-C at a setup question leaves ORDEX at once, as a Ctrl-Break
// there does, but with exit code 0; in the fields of the list screen Esc
// still clears what was typed (Describe, Rename).
TEST_F(OrdexTest, EscAtASetupQuestionLeaves)
{
    for (const char* typed : {"\x1b", "ab\x1b", "\x03", "abcd\r\x1b", "abcd\rc:\\cl\x03", "abcd\rc:\\nowhere\r\x1b"}) {
        SCOPED_TRACE(shown(typed));
        vm::reset();
        vm::make_dir("C:\\CLIPS");
        write_clips(clips(2), "C:\\CLIPS\\");
        const std::string before = vm::read_file("C:\\CLIPS\\ABCD.LST");
        vm::type(typed);
        vm::on_key_wait([] {
            ADD_FAILURE() << "asked on: " << vm::screen_dump();
            vm::ctrl_break();
        });
        vm::set_command_tail(" /T");
        EXPECT_EQ(vm::run(program_main), 0);
        EXPECT_EQ(vm::video_mode(), 3);
        EXPECT_EQ(vm::row_trimmed(1), "") << "the screen cleared as at a Ctrl-Break";
        EXPECT_EQ(vm::read_file("C:\\CLIPS\\ABCD.LST"), before);
        EXPECT_EQ(vm::list_dir("C:\\CLIPS"), (std::vector<std::string>{"ABCD.LST", "ABCD1.GRA", "ABCD2.GRA"}));
        EXPECT_EQ(vm::open_files(), 0);
    }
}

// A list name DOS cannot use (a device, a wildcard, a blank...) is refused
// with a message before any file is opened, and asked for again.
TEST_F(OrdexTest, SetupRefusesListNamesDosCannotUse)
{
    for (const hostile::Name& n : hostile::names()) {
        if (std::strlen(n.text) != 4 || !n.typeable()) continue;
        SCOPED_TRACE(hostile::label(n.text));
        vm::reset();
        std::string name = n.text;
        for (char& c : name) c = (char)std::toupper((unsigned char)c);
        const std::string list = n.clipname() ? name : "ABCD";
        vm::write_file("C:\\" + list + ".LST", list_bytes(clips(1)));
        Script s;
        s.keys(std::string(n.text) + "\r");
        if (!n.clipname())
            s.then([] {
                EXPECT_EQ(vm::row_trimmed(6), "DOS cannot use that name for files.  Please try again.");
                EXPECT_EQ(vm::row_trimmed(7), "Four letter name for the clip list? ....");
                EXPECT_EQ(boops(), 1);
                vm::type("abcd\r");
            });
        s.keys("\r").then([&] {
            EXPECT_EQ(std::string(ORDEX.FILENAME4.c_str()), list);
            EXPECT_EQ(vm::row_trimmed(8).substr(0, 9), "ABCD1.GRA");
            vm::type("q");
        });
        EXPECT_EQ(s.run(), 0) << vm::screen_dump();
        EXPECT_TRUE(s.steps.empty());
    }
}

struct DirCase {
    std::string typed;
    std::string list; // where the list lies
    std::string filepath;
};

void PrintTo(const DirCase& p, std::ostream* os) { *os << "typed " << shown(p.typed); }

class SetupDirectory : public OrdexTest, public ::testing::WithParamInterface<DirCase> {};

TEST_P(SetupDirectory, NamesTheListFile)
{
    const DirCase dc = GetParam();
    vm::write_file(dc.list, list_bytes(clips(1)));
    Script s;
    s.open(dc.typed).then([&] {
        EXPECT_EQ(std::string(ORDEX.FILEPATH.c_str()), dc.filepath);
        EXPECT_EQ(vm::row_trimmed(8).substr(0, 9), "ABCD1.GRA");
        vm::type("q");
    });
    EXPECT_EQ(s.run(), 0) << vm::screen_dump();
    EXPECT_TRUE(s.steps.empty());
}

static const std::string DIR43 = "C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEE";

INSTANTIATE_TEST_SUITE_P(Typed, SetupDirectory,
                         ::testing::Values(DirCase{"", "C:\\ABCD.LST", ""},
                                           DirCase{"c:\\clips", "C:\\CLIPS\\ABCD.LST", "C:\\CLIPS\\"},
                                           DirCase{"C:\\CLIPS\\", "C:\\CLIPS\\ABCD.LST", "C:\\CLIPS\\"},
                                           DirCase{"C:", "C:\\ABCD.LST", "C:\\"},
                                           // all that fits on the row after the question
                                           DirCase{DIR43, DIR43 + "\\ABCD.LST", DIR43 + "\\"}));

// The directory answer holds what fits on its row after the question (43
// characters); each character beyond gets BOOP and is not taken.
TEST_F(OrdexTest, DirectoryAnswerIsHeldToItsRow)
{
    ASSERT_EQ(DIR43.size(), 43u);
    vm::write_file(DIR43 + "\\ABCD.LST", list_bytes(clips(1)));
    Script s;
    s.keys("abcd\r" + DIR43 + "\\XYZ")
        .then([] {
            EXPECT_EQ(vm::row_trimmed(6), "  [Optional] full pathname to ABCD? " + DIR43);
            EXPECT_EQ(vm::row_trimmed(7), "");
            EXPECT_EQ(boops(), 4);
            vm::type("\r");
        })
        .then([] {
            EXPECT_EQ(std::string(ORDEX.FILEPATH.c_str()), DIR43 + "\\");
            EXPECT_EQ(vm::row_trimmed(8).substr(0, 9), "ABCD1.GRA");
            vm::type("q");
        });
    EXPECT_EQ(s.run(), 0) << vm::screen_dump();
    EXPECT_TRUE(s.steps.empty());
}

// ---- loading limits ------------------------------------------------------------------------

TEST_F(OrdexTest, HundredEntriesLoad)
{
    auto v = clips(100);
    std::string bytes;
    for (int i = 0; i < 100; ++i) bytes += (i % 7 == 3 ? "\r\n" : "") + clip_line(v[i]);
    vm::write_file("C:\\ABCD.LST", bytes);
    Script s;
    s.open()
        .each(std::vector<int>(9, KEYPGDN))
        .then([&] {
            EXPECT_EQ(ORDEX.LISTMAX, 100);
            EXPECT_EQ(ORDEX.PAGEMAX, 9);
            EXPECT_EQ(ORDEX.PAGE, 9);
            for (int n = 1; n <= 10; ++n) EXPECT_EQ(cols(n + 7, 1, 75), entry_text(v[89 + n]));
            EXPECT_EQ(vm::row_trimmed(19), "");
            EXPECT_EQ(cols(24, 69, 77), "PgUp     ");
            vm::key(KEYPGDN);
        })
        .then([] {
            EXPECT_EQ(clicks(), 1);
            vm::type("q");
        });
    EXPECT_EQ(s.run(), 0);
    EXPECT_TRUE(s.steps.empty());
    EXPECT_EQ(vm::read_file("C:\\ABCD.LST"), bytes);
}

class TooMany : public OrdexTest, public ::testing::WithParamInterface<bool> {};

// Past LISTSIZE entries the lines are not held but kept: the screen says
// so, and a save writes them back byte for byte after the entries held
// (as it does the entries held and not changed, and the empty lines).
TEST_P(TooMany, LinesPastTheEntriesHeldAreKeptByteForByte)
{
    bool gaps = GetParam();
    const int total = LISTSIZE + 57;
    std::string held, rest;
    for (int i = 1; i <= total; ++i) {
        std::string l = clip_line(clip(i));
        if (i > LISTSIZE && i % 3 == 0) l = l.substr(0, 67) + "\n"; // their own line ends stay
        (i <= LISTSIZE ? held : rest) += l;
        (i < LISTSIZE ? held : rest) += gaps && i % 10 == 0 ? "\r\n\r\n" : "";
    }
    rest += "ABCD999.GRA  1 1 8"; // and an unended last line
    vm::write_file("C:\\ABCD.LST", held + rest);
    Script s;
    s.open()
        .each(goto_entry(LISTSIZE))
        .then([] {
            EXPECT_EQ(ORDEX.LISTMAX, LISTSIZE);
            EXPECT_EQ(ORDEX.TAILLINES, 58);
            EXPECT_EQ(vm::row_trimmed(20),
                      "ORDEX shows the first " + std::to_string(LISTSIZE) +
                          " entries; the other 58 stay in the file unchanged.");
            vm::type("D");
        })
        .keys("last one\r")
        .keys("q");
    EXPECT_EQ(s.run(), 0);
    EXPECT_TRUE(s.steps.empty());
    // the entry held last is rewritten, the lines before it stay as they were
    Clip last = clip(LISTSIZE);
    last.desc = "last one";
    EXPECT_EQ(vm::read_file("C:\\ABCD.LST"), held.substr(0, held.size() - 69) + clip_line(last) + rest);
    EXPECT_EQ(dir_set(), std::set<std::string>{"ABCD.LST"});
    EXPECT_EQ(vm::open_files(), 0);
}

INSTANTIATE_TEST_SUITE_P(Lines, TooMany, ::testing::Bool());

struct PagesCase {
    std::string bytes;
    int listmax, pagemax;
};

void PrintTo(const PagesCase& p, std::ostream* os)
{
    int empty = 0;
    for (size_t i = 0; i + 1 < p.bytes.size(); ++i)
        empty += p.bytes.compare(i, 2, "\r\n") == 0 && (i == 0 || p.bytes[i - 1] == '\n');
    *os << p.listmax << " entries, " << empty << " empty lines";
}

class PageCount : public OrdexTest, public ::testing::WithParamInterface<PagesCase> {};

TEST_P(PageCount, EmptyLinesDoNotCount)
{
    vm::write_file("C:\\ABCD.LST", GetParam().bytes);
    Script s;
    s.open().then([] { vm::type("q"); });
    s.run();
    EXPECT_EQ(ORDEX.LISTMAX, GetParam().listmax);
    EXPECT_EQ(ORDEX.PAGEMAX, GetParam().pagemax);
}

INSTANTIATE_TEST_SUITE_P(
    Files, PageCount,
    ::testing::Values(PagesCase{list_bytes(clips(10)), 10, 0}, PagesCase{list_bytes(clips(10)) + "\r\n", 10, 0},
                      PagesCase{list_bytes(clips(11)), 11, 1},
                      PagesCase{"\r\n" + list_bytes(clips(5)) + "\r\n\r\n" + list_bytes(clips(5)), 10, 0},
                      PagesCase{list_bytes(clips(20)) + "\r\n\r\n", 20, 1}, PagesCase{list_bytes(clips(21)), 21, 2}));

// ---- the ends of a run ---------------------------------------------------------------------

// An exit routine installed before ORDEX: it must still run after ORDEX's.
static int outer_runs;
static int outer_mode;
static void outer_exit()
{
    ++outer_runs;
    outer_mode = vm::video_mode();
}

struct EndCase {
    const char* what;
    std::function<void(Script&)> script;
    int code;
    bool saved; // the list file holds the changed description
};

void PrintTo(const EndCase& p, std::ostream* os) { *os << p.what; }

class Ends : public OrdexTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(Ends, RunTheExitRoutinesAndSaveAsAsked)
{
    const EndCase& ec = GetParam();
    auto v = clips(3);
    write_clips(v);
    std::string before = vm::read_file("C:\\ABCD.LST");
    auto changed = v;
    changed[0].desc = "changed";
    outer_runs = 0;
    plat::exit_proc_set(outer_exit);
    Script s;
    ec.script(s);
    EXPECT_EQ(s.run(), ec.code) << ec.what << "\n" << vm::screen_dump();
    EXPECT_TRUE(s.steps.empty()) << ec.what;
    EXPECT_FALSE(s.ran_out) << ec.what;
    EXPECT_EQ(outer_runs, 1) << ec.what;
    EXPECT_EQ(outer_mode, 3) << ec.what;
    EXPECT_EQ(vm::read_file("C:\\ABCD.LST"), ec.saved ? list_bytes(changed) : before) << ec.what;
    EXPECT_EQ(dir_set().size(), 4u) << ec.what;
    EXPECT_EQ(vm::open_files(), 0) << ec.what;
    EXPECT_EQ(vm::text_color(), 7) << ec.what;
}

static void save_prompt_shown()
{
    EXPECT_EQ(vm::row_trimmed(2), "\xB3 ORDEX  -- List file has been changed. \xB3");
    EXPECT_EQ(vm::row_trimmed(4), "");
    EXPECT_EQ(vm::row_trimmed(5), "Save the list file?   Yes or No");
    EXPECT_EQ(vm::cell(1, 5).fg, 7);
    EXPECT_EQ(vm::cell(23, 5).fg, 15);
    EXPECT_EQ(vm::cell(30, 5).fg, 15);
    EXPECT_EQ(vm::cell(31, 5).fg, 7);
    EXPECT_EQ(vm::video_mode(), 3);
}

static void describe_first(Script& s) { s.open().keys("D").keys("changed\r"); }

INSTANTIATE_TEST_SUITE_P(
    Ways, Ends,
    ::testing::Values(EndCase{"quit unchanged", [](Script& s) { s.open().keys("q"); }, 0, false},
                      EndCase{"esc after a change",
                              [](Script& s) {
                                  describe_first(s);
                                  s.key(KEYESC);
                              },
                              0, true},
                      EndCase{"Q after a change",
                              [](Script& s) {
                                  describe_first(s);
                                  s.keys("Q");
                              },
                              0, true},
                      EndCase{"ctrl-break unchanged",
                              [](Script& s) { s.open().key(KEYDOWN).then([] { vm::ctrl_break(); }); }, 255, false},
                      EndCase{"ctrl-break in the setup dialog",
                              [](Script& s) { s.keys("AB").then([] { vm::ctrl_break(); }); }, 255, false},
                      EndCase{"ctrl-break after a change, yes",
                              [](Script& s) {
                                  describe_first(s);
                                  s.then([] { vm::ctrl_break(); })
                                      .then([] {
                                          save_prompt_shown();
                                          vm::type("x");
                                      })
                                      .then([] {
                                          save_prompt_shown();
                                          EXPECT_EQ(vm::cursor_row(), 5);
                                          vm::type("y");
                                      });
                              },
                              255, true},
                      EndCase{"ctrl-break after a change, no",
                              [](Script& s) {
                                  describe_first(s);
                                  s.then([] { vm::ctrl_break(); }).then([] {
                                      save_prompt_shown();
                                      vm::type("n");
                                  });
                              },
                              255, false},
                      EndCase{"ctrl-break in a description after a change",
                              [](Script& s) {
                                  describe_first(s);
                                  s.keys("d")
                                      .then([] {
                                          vm::type("abc");
                                          vm::ctrl_break();
                                      })
                                      .then([] {
                                          save_prompt_shown();
                                          vm::type("Y");
                                      });
                              },
                              255, true},
                      EndCase{"a second ctrl-break at the save prompt is ignored",
                              [](Script& s) {
                                  describe_first(s);
                                  s.then([] { vm::ctrl_break(); }).then([] {
                                      vm::ctrl_break();
                                      vm::type("y");
                                  });
                              },
                              255, true},
                      EndCase{"ctrl-break at the erase prompt after a change",
                              [](Script& s) {
                                  describe_first(s);
                                  s.keys("E").then([] { vm::ctrl_break(); }).then([] {
                                      save_prompt_shown();
                                      vm::type("Y");
                                  });
                              },
                              255, true}),
    [](const ::testing::TestParamInfo<EndCase>& i) { return "way" + std::to_string(i.index); });

TEST_F(OrdexTest, FatalErrorShowsTheNoticeAndOffersNoSave)
{
    auto v = clips(3);
    write_clips(v);
    std::string before = vm::read_file("C:\\ABCD.LST");
    outer_runs = 0;
    plat::exit_proc_set(outer_exit);
    Script s;
    s.open().keys("D").keys("changed\r").then([] {
        vm::clear_speaker_log();
        plat::run_error(204);
    });
    EXPECT_EQ(s.run(), 204);
    EXPECT_TRUE(s.steps.empty());
    EXPECT_EQ(vm::read_file("C:\\ABCD.LST"), before);
    EXPECT_EQ(outer_runs, 1);
    EXPECT_EQ(vm::row_text(1).substr(0, 31), "Please notify author of error: ");
    for (int r = 1; r <= 6; ++r) {
        EXPECT_EQ(vm::cell(1, r).bg, 4) << r;
        EXPECT_EQ(vm::cell(31, r).bg, 4) << r;
        EXPECT_EQ(vm::cell(1, r).fg, 15) << r;
        EXPECT_EQ(vm::cell(32, r).bg, 0) << r;
        EXPECT_EQ(vm::row_text(r).substr(31), std::string(49, ' ')) << r;
    }
    EXPECT_EQ(vm::row_trimmed(2), "");
    EXPECT_EQ(vm::row_text(6).substr(0, 31), std::string(31, ' '));
    for (int r = 3; r <= 5; ++r) {
        EXPECT_EQ(vm::row_text(r).substr(0, 5), "     ") << r;
        EXPECT_NE(vm::row_text(r).substr(5, 26), std::string(26, ' ')) << r;
    }
    EXPECT_EQ(vm::row_trimmed(7), "");
    EXPECT_EQ(boops(), 1);
    EXPECT_NE(vm::runtime_report().find("204"), std::string::npos);
}

} // namespace
