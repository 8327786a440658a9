// SPDX-License-Identifier: MIT
// The installation dialog, run as part of a real installation: answers,
// re-asks, the directory kept in full, the existing-list question, the
// first clip number, the disk error loop and the check that the directory
// can be written.
#include "pixor_fixture.h"
#include "../common/hostile_names.h"

#include <cctype>
#include <cstring>

namespace pixortest {
namespace {

class Dialog : public PixorTest {};

// The clip list file the pop-up opens.
std::string listfile()
{
    char path[64];
    CLIPBASEPATH(path, ".LST");
    return path;
}

TEST_F(Dialog, FirstInstallationAsksNameAndDirectoryAndCreatesAnEmptyList)
{
    install();
    EXPECT_EQ(std::string(PIX.CLIPNAME.S, PIX.CLIPNAME.LEN), "ABCD");
    EXPECT_EQ(std::string(PIX.DIRPREFIX.S, PIX.DIRPREFIX.LEN), "C:\\CLIPS\\");
    EXPECT_EQ(listfile(), "C:\\CLIPS\\ABCD.LST");
    EXPECT_EQ(PIX.CLIPNUMBER, 1);
    EXPECT_EQ(PIX.X1, 0);
    EXPECT_EQ(PIX.Y1, 0);
    EXPECT_EQ(PIX.X2, 319);
    EXPECT_EQ(PIX.Y2, 199);
    ASSERT_TRUE(vm::file_exists("C:\\CLIPS\\ABCD.LST"));
    EXPECT_EQ(vm::read_file("C:\\CLIPS\\ABCD.LST"), "");
    EXPECT_EQ(vm::open_files(), 0);
}

TEST_F(Dialog, QuestionsStandInTheirRowsAndTheAnswerCoversTheDots)
{
    // The screen while the directory is asked for (the installed report
    // takes its place afterwards).
    std::string row2, row4, row5, row6;
    Script s;
    s.ahead("abcd\r").then([&] {
        row2 = vm::row_trimmed(2);
        row4 = vm::row_trimmed(4);
        row5 = vm::row_trimmed(5);
        row6 = vm::row_trimmed(6);
        vm::type("c:\\clips\r");
    });
    ASSERT_EQ(s.run(), 0);
    EXPECT_EQ(row2, "\xB3 Installing PIXOR [1.01] \xB3");
    EXPECT_EQ(row4, "Esc leaves without installing.");
    EXPECT_EQ(row5, "Four letter name for the clip files? abcd");
    EXPECT_EQ(row6, "Full pathname for .GRA and ABCD.LST?");
}

struct ReaskCase {
    const char* name;
    const char* typed;             // typed ahead
    int first, last;               // the rows looked at once those keys are used up
    std::vector<std::string> rows; // what they show
    int boops;
};

void PrintTo(const ReaskCase& c, std::ostream* os) { *os << c.name; }

class ReaskedAnswers : public PixorTest, public ::testing::WithParamInterface<ReaskCase> {};

// A short answer gets BOOP and a line that says so, a short device name
// (NUL) the line for names DOS cannot use; then the question again. A name
// typed past four characters keeps the four, each one more a BOOP.
TEST_P(ReaskedAnswers, SaySoAndAskAgain)
{
    const ReaskCase& c = GetParam();
    std::vector<std::string> rows;
    Script s;
    s.ahead(c.typed).then([&] {
        for (int r = c.first; r <= c.last; ++r) rows.push_back(vm::row_trimmed(r));
        vm::type("c:\\clips\r");
    });
    ASSERT_EQ(s.run(), 0);
    EXPECT_EQ(rows, c.rows);
    std::vector<uint16_t> want;
    for (int i = 0; i < c.boops; ++i) want = join({want, BOOPTONES});
    EXPECT_EQ(tones(), want);
    EXPECT_EQ(std::string(PIX.CLIPNAME.S), "ABCD");
    EXPECT_EQ(std::string(PIX.DIRPREFIX.S), "C:\\CLIPS\\");
}

const char* const NAMEQ = "Four letter name for the clip files?";
const char* const DIRQ = "Full pathname for .GRA and ABCD.LST?";
const char* const SHORTNAME = "The name must have four characters.  Please try again.";
const char* const SHORTDIR = "The pathname must have two characters or more.  Please try again.";

INSTANTIATE_TEST_SUITE_P(
    Dialog, ReaskedAnswers,
    ::testing::Values(
        // three messages, and e and f beyond the four characters
        ReaskCase{"Names",
                  "ab\r\rnul\rabcdef\r",
                  5,
                  12,
                  {std::string(NAMEQ) + " ab..", SHORTNAME, std::string(NAMEQ) + " ....", SHORTNAME,
                   std::string(NAMEQ) + " nul.", "DOS cannot use that name for files.  Please try again.",
                   std::string(NAMEQ) + " abcd", DIRQ},
                  5},
        // a directory answer of one character, or none
        ReaskCase{"Directories", "abcd\ra\r\r", 6, 10, {std::string(DIRQ) + " a", SHORTDIR, DIRQ, SHORTDIR, DIRQ}, 2}),
    [](const ::testing::TestParamInfo<ReaskCase>& i) { return std::string(i.param.name); });

TEST_F(Dialog, NameKeepsOtherCharactersAndUpcasesLetters)
{
    vm::make_dir("C:\\X1");
    install("a1b_\rc:\\x1\r");
    EXPECT_EQ(std::string(PIX.CLIPNAME.S), "A1B_");
    EXPECT_TRUE(vm::file_exists("C:\\X1\\A1B_.LST"));
}

struct DirCase {
    const char* typed;  // after the name
    const char* prefix; // the directory prefix kept
    const char* list;   // the list file's path
};

void PrintTo(const DirCase& c, std::ostream* os) { *os << "typed " << shown(c.typed); }

class DirectoryAnswers : public PixorTest, public ::testing::WithParamInterface<DirCase> {};
std::string listfile();

TEST_P(DirectoryAnswers, BecomeThePrefix)
{
    const DirCase& c = GetParam();
    vm::make_dir("A:\\");
    install(std::string("abcd\r") + c.typed);
    EXPECT_EQ(std::string(PIX.DIRPREFIX.S), c.prefix);
    EXPECT_EQ(listfile(), c.list);
    EXPECT_TRUE(vm::file_exists(c.list));
}

INSTANTIATE_TEST_SUITE_P(Dialog, DirectoryAnswers,
                         ::testing::Values(DirCase{"a:\r", "A:\\", "A:\\ABCD.LST"},
                                           DirCase{"a\r\ra:\r", "A:\\", "A:\\ABCD.LST"}, // one character is refused
                                           DirCase{"c:\\clips\\\r", "C:\\CLIPS\\",
                                                   "C:\\CLIPS\\ABCD.LST"}, // no second backslash
                                           DirCase{"C:\\Clips\r", "C:\\CLIPS\\", "C:\\CLIPS\\ABCD.LST"}));

// Answers taken with C:\WORK current and D:\PICS\OLD the current
// directory of D:; each becomes the full path kept and shown.
class FullDirectories : public PixorTest, public ::testing::WithParamInterface<DirCase> {
protected:
    void SetUp() override
    {
        PixorTest::SetUp();
        vm::make_dir("C:\\WORK\\CLIPS");
        vm::make_dir("C:\\A");
        vm::make_dir("D:\\PICS\\OLD");
        vm::set_current_dir("D:\\PICS\\OLD");
        vm::set_current_dir("C:\\WORK");
    }
};

TEST_P(FullDirectories, AreKeptInFull)
{
    const DirCase& c = GetParam();
    install(std::string("abcd\r") + c.typed);
    EXPECT_EQ(std::string(PIX.DIRPREFIX.S), c.prefix);
    EXPECT_EQ(listfile(), c.list);
    EXPECT_TRUE(vm::file_exists(c.list));
    EXPECT_EQ(vm::row_trimmed(2), "\xB3 PIXOR installed for " + std::string(c.prefix) + "ABCD. \xB3");
}

INSTANTIATE_TEST_SUITE_P(
    Dialog, FullDirectories,
    ::testing::Values(DirCase{"clips\r", "C:\\WORK\\CLIPS\\", "C:\\WORK\\CLIPS\\ABCD.LST"},
                      DirCase{"\\clips\r", "C:\\CLIPS\\", "C:\\CLIPS\\ABCD.LST"},
                      DirCase{"c:clips\r", "C:\\WORK\\CLIPS\\", "C:\\WORK\\CLIPS\\ABCD.LST"},
                      DirCase{"c:\\clips\r", "C:\\CLIPS\\", "C:\\CLIPS\\ABCD.LST"},
                      DirCase{"c:\r", "C:\\WORK\\", "C:\\WORK\\ABCD.LST"},
                      DirCase{"d:\r", "D:\\PICS\\OLD\\", "D:\\PICS\\OLD\\ABCD.LST"},
                      DirCase{"d:..\r", "D:\\PICS\\", "D:\\PICS\\ABCD.LST"},
                      DirCase{".\\\r", "C:\\WORK\\", "C:\\WORK\\ABCD.LST"}, DirCase{"..\r", "C:\\", "C:\\ABCD.LST"},
                      DirCase{"..\\work\\.\\clips\r", "C:\\WORK\\CLIPS\\", "C:\\WORK\\CLIPS\\ABCD.LST"},
                      DirCase{"c:\\a\\..\\clips\r", "C:\\CLIPS\\", "C:\\CLIPS\\ABCD.LST"},
                      DirCase{"c:/clips/\r", "C:\\CLIPS\\", "C:\\CLIPS\\ABCD.LST"},
                      DirCase{"c:\\\\clips\\\\\r", "C:\\CLIPS\\", "C:\\CLIPS\\ABCD.LST"},
                      DirCase{"Clips/\r", "C:\\WORK\\CLIPS\\", "C:\\WORK\\CLIPS\\ABCD.LST"}));

// A directory answered relative to the current one stays the same folder
// after a cd: the capture goes where the list is.
TEST_F(Dialog, RelativeDirectoryHoldsAfterTheCurrentOneChanges)
{
    vm::make_dir("C:\\WORK\\CLIPS");
    vm::set_current_dir("C:\\WORK");
    install("abcd\rclips\r");
    vm::set_current_dir("C:\\");
    mode9();
    ASSERT_EQ(popup({'D'}), tsrvm::POPPED_UP);
    EXPECT_TRUE(vm::file_exists("C:\\WORK\\CLIPS\\ABCD1.GRA"));
    EXPECT_EQ(vm::read_file("C:\\WORK\\CLIPS\\ABCD.LST"), listline("ABCD1.GRA", 319, 199, 32004));
    EXPECT_FALSE(vm::file_exists("C:\\CLIPS\\ABCD1.GRA"));
}

// The questions and messages after the directory show its full form.
TEST_F(Dialog, MessagesShowTheFullDirectory)
{
    vm::make_dir("C:\\WORK\\CLIPS");
    vm::write_file("C:\\WORK\\CLIPS\\ABCD.LST", "");
    vm::write_file("C:\\WORK\\CLIPS\\ABCD3.GRA", "x");
    vm::set_current_dir("C:\\WORK");
    std::string screen;
    Script s;
    s.ahead("abcd\rclips\ra3\r").then([&] {
        screen = vm::screen_dump();
        vm::type("4\r");
    });
    ASSERT_EQ(s.run(), 0);
    EXPECT_NE(screen.find("C:\\WORK\\CLIPS\\ABCD.LST already exists."), std::string::npos) << screen;
    EXPECT_NE(screen.find("C:\\WORK\\CLIPS\\ABCD3.GRA already exists."), std::string::npos) << screen;
    EXPECT_EQ(PIX.CLIPNUMBER, 4);

    SetUp();
    vm::set_current_dir("C:\\CLIPS");
    Script again;
    again.ahead("abcd\rnodir\r").then([&] {
        screen = vm::screen_dump();
        vm::type("c:\\clips\r");
    });
    ASSERT_EQ(again.run(), 0);
    EXPECT_NE(screen.find("Directory C:\\CLIPS\\NODIR\\ does not exist."), std::string::npos) << screen;
}

struct RefusedCase {
    const char* current;           // the current directory
    std::string typed;             // refused
    std::vector<std::string> rows; // the message's
};

// (a test name must not end in a backslash, which CTest would take as an escape)
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << "in " << c.current << " typed " << shown(c.typed); }

class RefusedDirectories : public PixorTest, public ::testing::WithParamInterface<RefusedCase> {};

// An answer with no full form that fits, or none at all, and a directory
// or a drive that does not exist, are refused with a message (and BOOP);
// the directory (not the name) is asked again on the next row, and nothing
// is made.
TEST_P(RefusedDirectories, AreAskedAgain)
{
    const RefusedCase& c = GetParam();
    vm::make_dir(c.current);
    vm::set_current_dir(c.current);
    std::vector<std::string> rows;
    size_t tonesbefore = 0;
    Script s;
    s.ahead("abcd\r")
        .then([&] {
            tonesbefore = vm::speaker_log().size();
            vm::type(c.typed + "\r");
        })
        .then([&] {
            for (int r = 6; r <= 25; ++r) rows.push_back(vm::row_trimmed(r));
            vm::type("c:\\clips\r");
        });
    ASSERT_EQ(s.run(), 0);
    ASSERT_GE(rows.size(), c.rows.size() + 2) << vm::screen_dump();
    EXPECT_EQ(rows[0], std::string(DIRQ) + " " + c.typed);
    EXPECT_EQ(std::vector<std::string>(rows.begin() + 1, rows.begin() + 1 + (long)c.rows.size()), c.rows);
    EXPECT_EQ(rows[1 + c.rows.size()], DIRQ) << "the name is not asked again";
    EXPECT_EQ(tones(tonesbefore), BOOPTONES);
    EXPECT_EQ(std::string(PIX.DIRPREFIX.S), "C:\\CLIPS\\");
    EXPECT_EQ(listfile(), "C:\\CLIPS\\ABCD.LST");
    EXPECT_EQ(vm::list_dir("C:\\CLIPS"), std::vector<std::string>{"ABCD.LST"});
}

// C:\AAAAAAAA\BBBBBBBB\CCCCCCCC\DDDDDDDD\ has 39 characters of the 50.
const char* const DEEP = "C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD";
const std::string TOOLONG = "The full pathname has more than 50 characters.  Please try again.";
const std::string ABOVEROOT = "There is no directory above the root.  Please try again.";
// 42 characters: all the row holds
const std::string DEEPCLIPS = "C:\\CLIPS\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDD";

INSTANTIATE_TEST_SUITE_P(
    Dialog, RefusedDirectories,
    ::testing::Values(
        RefusedCase{DEEP, "EEEEEEEE\\FF", {TOOLONG}}, RefusedCase{DEEP, "c:EEEEEEEE\\FFFFFFFF", {TOOLONG}},
        RefusedCase{"C:\\", "..", {ABOVEROOT}}, RefusedCase{"C:\\CLIPS", "..\\..\\x", {ABOVEROOT}},
        RefusedCase{"C:\\CLIPS", "c:\\..", {ABOVEROOT}},
        RefusedCase{"C:\\", "c:\\nodir", {"Directory C:\\NODIR\\ does not exist.  Please try again."}},
        RefusedCase{"C:\\", "nodir\\sub", {"Directory C:\\NODIR\\SUB\\ does not exist.  Please try again."}},
        RefusedCase{"C:\\", "q:\\clips", {"Drive Q: does not exist.  Please try again."}},
        RefusedCase{"C:\\", "q:", {"Drive Q: does not exist.  Please try again."}},
        RefusedCase{"C:\\", DEEPCLIPS, {"Directory " + DEEPCLIPS + "\\ does not exist.", "Please try again."}}));

// The longest full form that fits is taken and shown whole.
TEST_F(Dialog, FullDirectoryOfFiftyCharactersIsTaken)
{
    const std::string deep = std::string(DEEP) + "\\EEEEEEEE\\F";
    vm::make_dir(deep);
    vm::set_current_dir(DEEP);
    install("abcd\rEEEEEEEE\\F\r");
    EXPECT_EQ(std::string(PIX.DIRPREFIX.S), deep + "\\");
    EXPECT_EQ(PIX.DIRPREFIX.LEN, 50);
    EXPECT_TRUE(vm::file_exists(deep + "\\ABCD.LST"));
    EXPECT_EQ(vm::row_trimmed(2), "\xB3 PIXOR installed for " + deep + "\\ABCD. \xB3");
}

// A first number out of range, no number, or one whose image file exists
// (a read-only one too: a capture creates its file only where no file of
// the name is) gets BOOP and the line that says which, then the question
// again two rows below.
TEST_F(Dialog, RefusedFirstNumbersSaySo)
{
    const std::string RANGE = "Clip Numbers go from 0 to 9998.  Please try again.";
    const std::string NAN = "That is not a whole number.  Please try again.";
    const std::string EXISTS = "C:\\CLIPS\\ABCD7.GRA already exists.";
    enum Image { NONE, PLAIN, READONLY }; // ABCD7.GRA on the disk
    struct {
        const char* typed;
        std::string message;
        Image image;
    } cases[] = {{"9999", RANGE, NONE}, {"-1", RANGE, NONE}, {"123456", RANGE, NONE}, {"abc", NAN, NONE},
                 {"12x", NAN, NONE},    {"-", NAN, NONE},    {"7", EXISTS, PLAIN},    {"7", EXISTS, READONLY}};
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.image == READONLY ? " (read-only image)" : ""));
        SetUp();
        vm::write_file("C:\\CLIPS\\ABCD.LST", "");
        if (c.image != NONE) vm::write_file("C:\\CLIPS\\ABCD7.GRA", "x");
        if (c.image == READONLY) vm::set_readonly("C:\\CLIPS\\ABCD7.GRA", true);
        std::vector<std::string> rows;
        size_t tonesbefore = 0;
        int row = 0;
        Script s;
        s.ahead(ANSWERS + "a")
            .then([&] {
                tonesbefore = vm::speaker_log().size();
                row = vm::cursor_row();
                vm::type(std::string(c.typed) + "\r");
            })
            .then([&] {
                for (int r = row; r <= row + 3; ++r) rows.push_back(vm::row_trimmed(r));
                vm::type("8\r");
            });
        ASSERT_EQ(s.run(), 0);
        const std::string Q = "What is the first Clip Number to use? (Enter for 1)";
        EXPECT_EQ(row, 12);
        EXPECT_EQ(rows, (std::vector<std::string>{Q + " " + c.typed, c.message, "", Q}));
        EXPECT_EQ(tones(tonesbefore), BOOPTONES);
        EXPECT_EQ(PIX.CLIPNUMBER, 8);
        EXPECT_EQ(vm::open_files(), 0);
        if (c.image != NONE) {
            EXPECT_EQ(vm::read_file("C:\\CLIPS\\ABCD7.GRA"), "x");
        }
    }
}

// The directory answer holds what fits on its row after the question (42
// characters); each character beyond gets BOOP and the row below stays as
// it was.
TEST_F(Dialog, DirectoryAnswerIsHeldToItsRow)
{
    const std::string dir42 = "C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEE";
    ASSERT_EQ(dir42.size(), 42u);
    vm::make_dir(dir42);
    std::vector<std::string> rows;
    Script s;
    s.ahead("abcd\r" + dir42 + "\\MORE").then([&] {
        rows = {vm::row_trimmed(6), vm::row_trimmed(7)};
        vm::type("\r");
    });
    ASSERT_EQ(s.run(), 0);
    EXPECT_EQ(rows[0], "Full pathname for .GRA and ABCD.LST? " + dir42);
    EXPECT_EQ(rows[1], "");
    int boops = 0;
    for (const vm::Tone& t : vm::speaker_log()) boops += t.hz == 100;
    EXPECT_EQ(boops, 2 * 5);
    EXPECT_EQ(std::string(PIX.DIRPREFIX.S), dir42 + "\\");
    EXPECT_TRUE(vm::file_exists(dir42 + "\\ABCD.LST"));
}

TEST_F(Dialog, ExistingListDeleteEmptiesItAndStartsAtOne)
{
    vm::write_file("C:\\CLIPS\\ABCD.LST", "old line\r\n");
    vm::write_file("C:\\CLIPS\\ABCD1.GRA", "old");
    std::vector<std::string> rows;
    Script s;
    s.ahead(ANSWERS).then([&] {
        for (int r = 7; r <= 11; ++r) rows.push_back(vm::row_trimmed(r));
        vm::type("d");
    });
    ASSERT_EQ(s.run(), 0);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], "");
    EXPECT_EQ(rows[1], "C:\\CLIPS\\ABCD.LST already exists.");
    EXPECT_EQ(rows[2], "Do you want to Delete it?");
    EXPECT_EQ(rows[3], "            or Append to it?");
    EXPECT_EQ(vm::read_file("C:\\CLIPS\\ABCD.LST"), "");
    EXPECT_EQ(PIX.CLIPNUMBER, 1);
    EXPECT_EQ(vm::read_file("C:\\CLIPS\\ABCD1.GRA"), "old") << "image files are not looked at";
}

TEST_F(Dialog, ExistingListQuestionPicksOutTheLettersAndRepeatsOnOtherKeys)
{
    vm::write_file("C:\\CLIPS\\ABCD.LST", "");
    std::vector<std::string> rows;
    uint8_t dcolour = 0, acolour = 0, textcolour = 0;
    Script s;
    s.ahead(ANSWERS + "x\r").then([&] {
        for (int r = 8; r <= 16; ++r) rows.push_back(vm::row_trimmed(r));
        dcolour = vm::cell(16, 9).fg;
        acolour = vm::cell(16, 10).fg;
        textcolour = vm::cell(17, 9).fg;
        vm::type("D");
    });
    ASSERT_EQ(s.run(), 0);
    EXPECT_EQ(dcolour, 15);
    EXPECT_EQ(acolour, 15);
    EXPECT_EQ(textcolour, 7);
    // x and Enter each drew the question again below.
    EXPECT_EQ(rows[0], "C:\\CLIPS\\ABCD.LST already exists.");
    EXPECT_EQ(rows[4], "C:\\CLIPS\\ABCD.LST already exists.");
    EXPECT_EQ(rows[8], "C:\\CLIPS\\ABCD.LST already exists.");
}

TEST_F(Dialog, AppendKeepsTheListAndTakesTheFirstNumber)
{
    const std::string old = "ABCD1.GRA      9   9    54 ........................................\r\n";
    vm::write_file("C:\\CLIPS\\ABCD.LST", old);
    install(ANSWERS + "a0007\r");
    EXPECT_EQ(PIX.CLIPNUMBER, 7);
    EXPECT_EQ(vm::read_file("C:\\CLIPS\\ABCD.LST"), old);
    EXPECT_EQ(vm::row_trimmed(2), "\xB3 PIXOR installed for C:\\CLIPS\\ABCD. \xB3");
}

struct NumberCase {
    const char* typed;
    int16_t number;
    int asked; // how often the question was written
};

void PrintTo(const NumberCase& c, std::ostream* os) { *os << "typed " << shown(c.typed); }

class FirstNumbers : public PixorTest, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(FirstNumbers, AreTakenOrAskedAgain)
{
    const NumberCase& c = GetParam();
    vm::write_file("C:\\CLIPS\\ABCD.LST", "");
    int asked = 0;
    Script s;
    s.ahead(ANSWERS + "a" + c.typed).then([&] {
        // Out of keys: count the questions on the screen, then give a number
        // that surely works.
        for (int r = 1; r <= 25; ++r)
            if (vm::row_trimmed(r).rfind("What is the first Clip Number to use?", 0) == 0) ++asked;
        vm::type("5\r");
    });
    ASSERT_EQ(s.run(), 0);
    const bool done = s.waits > 0;
    if (c.asked == 1) {
        EXPECT_FALSE(done) << "the first answer should have been taken";
        EXPECT_EQ(PIX.CLIPNUMBER, c.number);
    } else {
        EXPECT_TRUE(done);
        EXPECT_EQ(asked, c.asked) << vm::screen_dump();
        EXPECT_EQ(PIX.CLIPNUMBER, 5);
    }
}

INSTANTIATE_TEST_SUITE_P(Dialog, FirstNumbers,
                         ::testing::Values(NumberCase{"7\r", 7, 1}, NumberCase{"0007\r", 7, 1}, NumberCase{"0\r", 0, 1},
                                           NumberCase{"9998\r", 9998, 1}, NumberCase{"9999\r", 0, 2},
                                           NumberCase{"  42  rest of the line\r", 42, 1}, NumberCase{"\r", 1, 1},
                                           NumberCase{"  \r", 1, 1}, // the offer
                                           NumberCase{"+8\r", 8, 1}, NumberCase{"10000\r", 0, 2},
                                           NumberCase{"99999999999999999999\r", 0, 2}, NumberCase{"-1\r", 0, 2},
                                           NumberCase{"abc\r", 0, 2}, // not a number: asked again
                                           NumberCase{"12x\r", 0, 2}, NumberCase{"-\r", 0, 2},
                                           NumberCase{"abc\r-3\r", 0, 3}));

// The number offered: the one after the highest clip of the list (its
// lines whose file name is the clip name, digits and .GRA, in any case),
// by the readers' rule for line ends and Ctrl-Z; 1 when there is none.
// Enter alone takes it.
TEST_F(Dialog, AppendOffersTheNumberAfterTheListsLastClip)
{
    auto line = [](const std::string& name) { return listline(name, 9, 9, 54); };
    struct {
        std::string list;
        int offer; // 0: none (9999 is no clip number)
    } cases[] = {
        {"", 1},
        {line("ABCD1.GRA") + line("ABCD7.GRA") + line("ABCD3.GRA"), 8},
        {line("abcd12.gra") + line("ABCD2.GRA"), 13},
        {line("WXYZ40.GRA") + line("ABCD9.PCX") + line("ABCDX.GRA") + line("ABCD.GRA") + line("ABCD5X.GRA") +
             line("ABCD9.GRAX") + line("XABCD8.GRA") + line("ABCD2.GRA"),
         3},
        {"ABCD4.GRA     9   9    54 x\rABCD6.GRA\nABCD5.GRA", 7}, // CR, LF, an unended last line
        {line("ABCD2.GRA") + "\x1a" + line("ABCD30.GRA") + "\x1a\x1a", 31},
        {"ABCD\x1a"
         "9.GRA\r\n",
         10}, // a Ctrl-Z inside a name is no text
        {line("ABCD9997.GRA"), 9998},
        {line("ABCD9998.GRA"), 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(shown(c.list));
        SetUp();
        vm::write_file("C:\\CLIPS\\ABCD.LST", c.list);
        std::string question;
        Script s;
        s.ahead(ANSWERS + "a")
            .then([&] {
                question = vm::row_trimmed(vm::cursor_row());
                vm::type("\r");
            })
            .then([&] {
                EXPECT_EQ(c.offer, 0) << "Enter alone was not taken";
                vm::type("5\r");
            });
        ASSERT_EQ(s.run(), 0);
        if (c.offer) {
            EXPECT_EQ(question, "What is the first Clip Number to use? (Enter for " + std::to_string(c.offer) + ")");
            EXPECT_EQ(PIX.CLIPNUMBER, c.offer);
        } else {
            EXPECT_EQ(question, "What is the first Clip Number to use?");
            EXPECT_EQ(PIX.CLIPNUMBER, 5);
        }
        EXPECT_EQ(vm::read_file("C:\\CLIPS\\ABCD.LST"), c.list);
        EXPECT_EQ(vm::open_files(), 0);
    }
}

// The offer passes over numbers whose file exists (a second installation
// on a folder with clips past the list's), so Enter takes it.
TEST_F(Dialog, OfferPassesOverNumbersWhoseFileExists)
{
    vm::write_file("C:\\CLIPS\\ABCD.LST", listline("ABCD3.GRA", 9, 9, 54));
    vm::write_file("C:\\CLIPS\\ABCD4.GRA", "mine");
    vm::write_file("C:\\CLIPS\\ABCD5.GRA", "mine too");
    std::string question;
    Script s;
    s.ahead(ANSWERS + "a").then([&] {
        question = vm::row_trimmed(vm::cursor_row());
        vm::type("\r");
    });
    ASSERT_EQ(s.run(), 0);
    EXPECT_EQ(question, "What is the first Clip Number to use? (Enter for 6)");
    EXPECT_EQ(PIX.CLIPNUMBER, 6);
    EXPECT_EQ(vm::read_file("C:\\CLIPS\\ABCD4.GRA"), "mine");
}

// A clip name DOS cannot use, or one that makes a device of the list
// (COM1.LST is the serial port), is refused with a message before any file
// is touched, and asked for again; four characters DOS takes are kept.
TEST_F(Dialog, ClipNamesDosCannotUseAreAskedAgain)
{
    for (const hostile::Name& n : hostile::names()) {
        if (std::strlen(n.text) != 4 || !n.typeable()) continue;
        SCOPED_TRACE(hostile::label(n.text));
        SetUp();
        std::string rows[2];
        Script s;
        s.ahead(std::string(n.text) + "\r").then([&] {
            rows[0] = vm::row_trimmed(6);
            rows[1] = vm::row_trimmed(7);
            vm::type(n.clipname() ? "c:\\clips\r" : ANSWERS);
        });
        ASSERT_EQ(s.run(), 0);
        std::string upper = n.text;
        for (char& c : upper) c = (char)std::toupper((unsigned char)c);
        if (n.clipname()) {
            EXPECT_EQ(rows[0], "Full pathname for .GRA and " + upper + ".LST?");
            EXPECT_EQ(std::string(PIX.CLIPNAME.S), upper);
            EXPECT_EQ(vm::list_dir("C:\\CLIPS"), std::vector<std::string>{upper + ".LST"});
        } else {
            EXPECT_EQ(rows[0], "DOS cannot use that name for files.  Please try again.");
            EXPECT_EQ(rows[1], "Four letter name for the clip files? ....");
            EXPECT_EQ(tones(), BOOPTONES);
            EXPECT_EQ(std::string(PIX.CLIPNAME.S), "ABCD");
            EXPECT_EQ(vm::list_dir("C:\\CLIPS"), std::vector<std::string>{"ABCD.LST"});
        }
    }
}

TEST_F(Dialog, ListThatCannotBeEmptiedIsADiskError)
{
    vm::write_file("C:\\CLIPS\\ABCD.LST", "keep\r\n");
    vm::set_readonly("C:\\CLIPS\\ABCD.LST", true);
    // A read-only list does not open for appending and cannot be created.
    bool diskerror = false;
    Script s;
    s.ahead(ANSWERS).then([&] {
        for (int r = 1; r <= 25; ++r)
            if (vm::row_trimmed(r) == "Disk error: C:\\CLIPS\\ABCD.LST invalid?") diskerror = true;
        vm::type("wxyz\rc:\\clips\r");
    });
    ASSERT_EQ(s.run(), 0);
    EXPECT_TRUE(diskerror) << vm::screen_dump();
    EXPECT_EQ(vm::read_file("C:\\CLIPS\\ABCD.LST"), "keep\r\n");
}

// D on a write-protected disk: the check comes before the list is emptied,
// so the list stays as it was and the directory is asked again.
TEST_F(Dialog, WriteProtectedDiskAtDeleteKeepsTheList)
{
    vm::write_file("C:\\CLIPS\\ABCD.LST", "keep\r\n");
    vm::make_dir("C:\\GOOD");
    std::vector<std::string> rows;
    Script s;
    s.ahead(ANSWERS)
        .then([&] {
            vm::write_protect(true);
            vm::type("d");
        })
        .then([&] {
            for (int r = 1; r <= 25; ++r) rows.push_back(vm::row_trimmed(r));
            vm::write_protect(false);
            vm::type("c:\\good\r");
        });
    ASSERT_EQ(s.run(), 0);
    auto at = std::find(rows.begin(), rows.end(), "Cannot write in C:\\CLIPS\\ -- write-protected or read-only drive?");
    ASSERT_NE(at, rows.end()) << vm::screen_dump();
    EXPECT_EQ(*(at + 3), "Full pathname for .GRA and ABCD.LST?");
    EXPECT_EQ(vm::read_file("C:\\CLIPS\\ABCD.LST"), "keep\r\n");
    EXPECT_EQ(listfile(), "C:\\GOOD\\ABCD.LST");
}

struct ProbeCase {
    const char* name;
    const char* list; // the list's content, or nullptr for none
    const char* keys; // after the directory
    int fault;        // 0 write protection from the list question on,
                      // else writes fail from the start with this DOS error
                      // (-1: a short count)
};

void PrintTo(const ProbeCase& c, std::ostream* os) { *os << c.name; }

class WriteProbe : public PixorTest, public ::testing::WithParamInterface<ProbeCase> {};

// A directory where nothing can be written (a write-protected disk, a
// CD-ROM drive that opens files for writing and fails every write) is
// refused before PIXOR stays, and the directory (not the name) asked again.
TEST_P(WriteProbe, RefusesADirectoryThatCannotBeWritten)
{
    const ProbeCase& c = GetParam();
    if (c.list) vm::write_file("C:\\CLIPS\\ABCD.LST", c.list);
    if (c.fault) vm::writes_fail_after(0, c.fault < 0 ? 0 : c.fault);
    vm::make_dir("C:\\GOOD");
    std::vector<std::string> rows;
    // asked for the directory again: a good one, the fault gone
    Script s;
    s.ahead(ANSWERS);
    if (*c.keys) // the list question
        s.then([&] {
            if (c.fault == 0) vm::write_protect(true);
            vm::type(c.keys);
        });
    s.then([&] {
        for (int r = 1; r <= 25; ++r) rows.push_back(vm::row_trimmed(r));
        vm::write_protect(false);
        vm::writes_fail_after(-1);
        vm::type("c:\\good\r");
    });
    ASSERT_EQ(s.run(), 0);
    ASSERT_TRUE(tsrvm::resident(ID));
    // 83 characters: the last words go to the next row
    auto at = std::find(rows.begin(), rows.end(), "Cannot write in C:\\CLIPS\\ -- write-protected or read-only drive?");
    ASSERT_NE(at, rows.end()) << vm::screen_dump();
    ASSERT_LT(at + 3, rows.end());
    EXPECT_EQ(*(at - 1), "") << "a blank row before the message";
    EXPECT_EQ(*(at + 1), "Please try again.");
    EXPECT_EQ(*(at + 2), "");
    EXPECT_EQ(*(at + 3), "Full pathname for .GRA and ABCD.LST?") << "the name is not asked again";
    EXPECT_EQ(std::string(PIX.DIRPREFIX.S), "C:\\GOOD\\");
    EXPECT_EQ(listfile(), "C:\\GOOD\\ABCD.LST");
    EXPECT_EQ(vm::list_dir("C:\\GOOD"), std::vector<std::string>{"ABCD.LST"});
    if (c.list) {
        EXPECT_EQ(vm::read_file("C:\\CLIPS\\ABCD.LST"), c.list);
    }
    EXPECT_EQ(vm::open_files(), 0);
}

INSTANTIATE_TEST_SUITE_P(Dialog, WriteProbe,
                         ::testing::Values(ProbeCase{"AppendOnAWriteProtectedDisk", "old\r\n", "a5\r", 0},
                                           ProbeCase{"AppendWhereWritesFail", "old\r\n", "a5\r", 19},
                                           ProbeCase{"AppendWhereWritesStoreNothing", "old\r\n", "a5\r", -1},
                                           ProbeCase{"DeleteWhereWritesFail", "old\r\n", "d", 19},
                                           ProbeCase{"NewListWhereWritesFail", nullptr, "", 19}),
                         [](const ::testing::TestParamInfo<ProbeCase>& i) { return std::string(i.param.name); });

// On a full disk the probe writes no byte (a FAT driver may put it over
// the directory) and PIXOR installs: the captures say there is no room.
TEST_F(Dialog, WriteProbeWritesNothingOnAFullDisk)
{
    vm::write_file("C:\\CLIPS\\ABCD.LST", "old\r\n");
    vm::disk_full_after(0); // a write would store nothing and refuse the directory
    install(ANSWERS + "a5\r");
    vm::disk_full_after(-1);
    EXPECT_EQ(vm::read_file("C:\\CLIPS\\ABCD.LST"), "old\r\n");
    EXPECT_EQ(vm::list_dir("C:\\CLIPS"), std::vector<std::string>{"ABCD.LST"});
}

// The message is held to the screen's rows, broken only between its parts.
TEST_F(Dialog, CannotWriteMessageKeepsItsWordsWhole)
{
    const std::string deep = std::string(DEEP) + "\\EEEEEEEE\\F\\"; // 50 characters
    struct {
        std::string dir, typed; // typed in the current directory DEEP
        std::vector<std::string> rows;
    } cases[] = {
        {"C:\\X\\", "c:\\x", {"Cannot write in C:\\X\\ -- write-protected or read-only drive?  Please try again."}},
        {deep, "EEEEEEEE\\F", {"Cannot write in " + deep, "-- write-protected or read-only drive?  Please try again."}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.dir);
        SetUp();
        vm::make_dir(c.dir);
        vm::make_dir(DEEP);
        vm::set_current_dir(DEEP);
        vm::write_file(c.dir + "ABCD.LST", "");
        vm::writes_fail_after(0, 19);
        std::vector<std::string> rows;
        Script s;
        s.ahead("abcd\r" + c.typed + "\ra5\r").then([&] {
            for (int r = 1; r <= 25; ++r) rows.push_back(vm::row_trimmed(r));
            vm::writes_fail_after(-1);
            vm::type(c.typed + "\ra5\r");
        });
        ASSERT_EQ(s.run(), 0);
        auto at = std::find(rows.begin(), rows.end(), c.rows[0]);
        ASSERT_NE(at, rows.end()) << vm::screen_dump();
        ASSERT_LE(at + (long)c.rows.size() + 1, rows.end());
        EXPECT_EQ(std::vector<std::string>(at, at + (long)c.rows.size()), c.rows);
        EXPECT_EQ(*(at + (long)c.rows.size()), "");
        EXPECT_EQ(std::string(PIX.DIRPREFIX.S), c.dir);
    }
}

// The probe takes a name no file has and leaves the directory as it was.
TEST_F(Dialog, WriteProbeLeavesNoFileAndTouchesNoneThatIsThere)
{
    vm::write_file("C:\\CLIPS\\ABCD.$$0", "keep");
    vm::set_readonly("C:\\CLIPS\\ABCD.$$0", true);
    vm::write_file("C:\\CLIPS\\ABCD.$$1", "also");
    install();
    EXPECT_EQ(vm::list_dir("C:\\CLIPS"), (std::vector<std::string>{"ABCD.$$0", "ABCD.$$1", "ABCD.LST"}));
    EXPECT_EQ(vm::read_file("C:\\CLIPS\\ABCD.$$0"), "keep");
    EXPECT_EQ(vm::read_file("C:\\CLIPS\\ABCD.$$1"), "also");
    EXPECT_EQ(vm::open_files(), 0);
}

// A directory has its name as a file does: the probe passes over it. With
// all ten names taken (directories, a file) the probe says so, not that the
// disk is write-protected, and the directory is asked again.
TEST_F(Dialog, WriteProbePassesOverDirectoriesAndTellsWhenNoNameIsLeft)
{
    for (int dirs : {1, 5, 9, 10}) {
        SCOPED_TRACE(dirs);
        SetUp();
        std::vector<std::string> there{"ABCD.LST"};
        for (int i = 0; i < dirs; ++i) {
            const std::string name = "ABCD.$$" + std::to_string(i);
            if (i == 3)
                vm::write_file("C:\\CLIPS\\" + name, "mine");
            else
                vm::make_dir("C:\\CLIPS\\" + name);
            there.push_back(name);
        }
        std::sort(there.begin(), there.end());
        if (dirs < 10) {
            install();
            EXPECT_EQ(vm::list_dir("C:\\CLIPS"), there);
            EXPECT_EQ(listfile(), "C:\\CLIPS\\ABCD.LST");
        } else {
            vm::make_dir("C:\\GOOD");
            std::vector<std::string> rows;
            vm::type(ANSWERS);
            vm::on_key_wait([&] {
                for (int r = 1; r <= 25; ++r) rows.push_back(vm::row_trimmed(r));
                vm::on_key_wait(nullptr);
                vm::type("c:\\good\r");
            });
            vm::set_command_tail(" /T");
            ASSERT_EQ(vm::run(program_main), 0);
            ASSERT_TRUE(tsrvm::resident(ID));
            auto at = std::find(rows.begin(), rows.end(),
                                "C:\\CLIPS\\ABCD.$$0 to .$$9 are all taken: PIXOR needs one of these names free.");
            ASSERT_NE(at, rows.end()) << vm::screen_dump();
            ASSERT_LT(at + 2, rows.end());
            EXPECT_EQ(*(at + 1), "Please try again.");
            EXPECT_EQ(*(at + 2), "");
            EXPECT_EQ(listfile(), "C:\\GOOD\\ABCD.LST");
            there.erase(std::find(there.begin(), there.end(), "ABCD.LST"));
            EXPECT_EQ(vm::list_dir("C:\\CLIPS"), there) << "no list made where nothing could be probed";
        }
        if (dirs > 3) {
            EXPECT_EQ(vm::read_file("C:\\CLIPS\\ABCD.$$3"), "mine");
        }
        EXPECT_EQ(vm::open_files(), 0);
        tsrvm::reset();
    }
}

} // namespace
} // namespace pixortest
