// SPDX-License-Identifier: MIT
// The DOS name rules: characters, devices, 8.3 names, clip names, bare names;
// the paths of a list and its clips.
#include <gtest/gtest.h>
#include <cstring>
#include <string>

#include "common/dosname.h"
#include "hostile_names.h"
#include "platform/hostcore/dosfs.h"

namespace {

TEST(DosName, EveryNameOfTheTable)
{
    for (const hostile::Name& n : hostile::names()) {
        const int len = (int)std::strlen(n.text);
        EXPECT_EQ(DOSFILENAME(n.text, len), n.dosname) << hostile::label(n.text);
        if (len == 4) {
            EXPECT_EQ(CLIPNAMEOK(n.text, 4), n.clipname()) << hostile::label(n.text);
        }
    }
}

TEST(DosName, TrailingBlanksAreNotPartOfAName)
{
    EXPECT_TRUE(DOSFILENAME("ABC.GRA   ", 10));
    EXPECT_TRUE(DEVICENAME("NUL  ", 5));
    EXPECT_TRUE(DEVICENAME("CON .GRA", 8));
    EXPECT_FALSE(DOSFILENAME("", 0));
    EXPECT_FALSE(DOSFILENAME("   ", 3));
    EXPECT_FALSE(CLIPNAMEOK("ABC", 3));
    EXPECT_FALSE(CLIPNAMEOK("ABCDE", 5));
}

TEST(DosName, SameNameIgnoresCaseOfLettersOnly)
{
    EXPECT_TRUE(SAMENAME("abcd1.gra", "ABCD1.GRA", 9));
    EXPECT_FALSE(SAMENAME("ABCD1.GRA", "ABCD2.GRA", 9));
    EXPECT_FALSE(SAMENAME("\x82", "\xa2", 1)); // only a to z have a case
}

// The name DOS makes of each spelling, by our rule and by the model of DOS
// the host tests run on; two spellings are the same file when DOS makes the
// same name of them.
TEST(DosName, EverySpellingResolvesAsDosResolvesIt)
{
    for (const hostile::Spelling& n : hostile::spellings()) {
        SCOPED_TRACE(hostile::label(n.text));
        char out[13];
        const int len = (int)std::strlen(n.text);
        EXPECT_EQ(DOSRESOLVE(n.text, len, out), (int)std::strlen(n.dos));
        if (*n.dos) {
            EXPECT_STREQ(out, n.dos);
        }
        EXPECT_EQ(dosfs::dos_name(n.text), n.dos);
        for (const hostile::Spelling& m : hostile::spellings()) {
            const bool same = *n.dos && std::strcmp(n.dos, m.dos) == 0;
            EXPECT_EQ(SAMEFILE(n.text, len, m.text, (int)std::strlen(m.text)), same) << hostile::label(m.text);
        }
    }
}

TEST(BareName, Rules)
{
    struct {
        const char* name;
        bool bare;
    } cases[] = {
        {"ABCD1.GRA", true}, {"ABCD1.GRA   ", true}, {"A", true},         {".GRA", true},  {"CONFIG.GRA", true},
        {"COM5", true},      {"LPT1X.GRA", true},    {"", false},         {"   ", false},  {".", false},
        {"..", false},       {". ", false},          {"A\\B", false},     {"A/B", false},  {"C:A", false},
        {"A:", false},       {"*.*", false},         {"A?.GRA", false},   {"A\tB", false}, {"con", false},
        {"CON.GRA", false},  {"Nul", false},         {"PRN.X", false},    {"AUX", false},  {"COM1", false},
        {"LPT3.GRA", false}, {"CLOCK$", false},      {"CON .GRA", false},
    };
    for (auto& c : cases) EXPECT_EQ(BARENAME(c.name, (int)strlen(c.name)), c.bare) << "'" << c.name << "'";
    // a NUL inside the field would cut the path short
    EXPECT_FALSE(BARENAME("A\0B", 3));
}

TEST(DosName, PathsOfTheListAndItsClips)
{
    struct {
        const char* dir;
        const char* name;
        int n;
        const char* path;
    } clips[] = {
        {"", "ABCD1.GRA", 9, "ABCD1.GRA"}, {"C:\\CLIPS\\", "ABCD12.GRA  ", 12, "C:\\CLIPS\\ABCD12.GRA"},
        {"A:\\", "X.GRA", 3, "A:\\X.G"},                           // N counts, not the NUL
        {"C:\\", "    ", 4, "C:\\"},       {"", "A B ", 4, "A B"}, // only trailing blanks go
    };
    for (auto& c : clips) {
        char out[80];
        std::memset(out, 'X', sizeof out);
        CLIPPATH(c.dir, c.name, c.n, out);
        EXPECT_STREQ(out, c.path) << c.dir << "|" << c.name;
    }
    char out[80];
    LISTPATH("", "ABCD", ".LST", out);
    EXPECT_STREQ(out, "ABCD.LST");
    LISTPATH("D:\\WORK\\", "abcd", ".$$3", out);
    EXPECT_STREQ(out, "D:\\WORK\\abcd.$$3");
}

// The current directories of the drives in these cases, as DOS gives them.
const char* cwdof(char drive)
{
    switch (drive) {
    case 'C': return "WORK";
    case 'D': return "PICS\\OLD";
    default: return "";
    }
}

// An answer as the dialog takes it with C: current: its drive, that
// drive's current directory, the full form.
int fullform(const std::string& answer, std::string* out, int cap = 50)
{
    const char drive = PATHDRIVE(answer.data(), (int)answer.size(), 'C');
    char buf[80];
    std::memset(buf, '#', sizeof buf);
    buf[79] = 0;
    const int r = FULLDIRECTORY(answer.data(), (int)answer.size(), drive, cwdof(drive), buf, cap);
    *out = buf;
    return r;
}

TEST(FullDirectory, AnswersBecomeFullPaths)
{
    struct {
        const char* answer;
        const char* full;
    } cases[] = {
        {"clips", "C:\\WORK\\CLIPS\\"},
        {"\\clips", "C:\\CLIPS\\"},
        {"c:clips", "C:\\WORK\\CLIPS\\"},
        {"c:\\clips", "C:\\CLIPS\\"},
        {"C:\\Clips", "C:\\CLIPS\\"},
        {"c:", "C:\\WORK\\"},
        {"d:", "D:\\PICS\\OLD\\"},
        {"D:new", "D:\\PICS\\OLD\\NEW\\"},
        {"d:\\", "D:\\"},
        {"a:", "A:\\"}, // a root cwd is ""
        {"e:x", "E:\\X\\"},
        {"\\", "C:\\"},
        {".", "C:\\WORK\\"},
        {"..", "C:\\"},
        {"..\\clips", "C:\\CLIPS\\"},
        {"d:..", "D:\\PICS\\"},
        {"d:..\\..\\x", "D:\\X\\"},
        {"c:\\a\\..\\clips", "C:\\CLIPS\\"},
        {"c:\\a\\.\\b\\.", "C:\\A\\B\\"},
        {"c:\\a\\b\\..\\..", "C:\\"},
        {"c:/clips/", "C:\\CLIPS\\"},
        {"c:/a/b", "C:\\A\\B\\"},
        {"/clips", "C:\\CLIPS\\"},
        {"c:\\\\clips\\\\", "C:\\CLIPS\\"},
        {"c:\\clips\\", "C:\\CLIPS\\"},
        {"sub\\\\x//", "C:\\WORK\\SUB\\X\\"},
        {"c:\\a.b\\x1", "C:\\A.B\\X1\\"},
    };
    for (auto& c : cases) {
        std::string out;
        EXPECT_EQ(fullform(c.answer, &out), FULLOK) << c.answer;
        EXPECT_EQ(out, c.full) << c.answer;
    }
}

TEST(FullDirectory, NothingAboveTheRoot)
{
    for (const char* a : {"c:\\..", "\\..\\clips", "..\\..", "a:..", "d:\\x\\..\\..", "d:..\\..\\.."}) {
        std::string out;
        EXPECT_EQ(fullform(a, &out), FULLABOVEROOT) << a;
        EXPECT_EQ(out, std::string(79, '#')) << a << ": OUT was written";
    }
}

// The capacity counts the final backslash; what the answer goes through on
// its way (a long name that a ".." takes back) does not count.
TEST(FullDirectory, HeldToTheCapacity)
{
    const std::string n46(46, 'A'), n47(47, 'A'), n60(60, 'B');
    std::string out;
    EXPECT_EQ(fullform("c:\\" + n46, &out), FULLOK);
    EXPECT_EQ(out, "C:\\" + n46 + "\\");
    EXPECT_EQ(out.size(), 50u);
    EXPECT_EQ(fullform("c:\\" + n46 + "\\", &out), FULLOK);
    EXPECT_EQ(fullform("c:\\" + n46 + "\\.", &out), FULLOK);
    EXPECT_EQ(out.size(), 50u);
    EXPECT_EQ(fullform("c:\\" + n47, &out), FULLTOOLONG);
    EXPECT_EQ(out, std::string(79, '#'));
    EXPECT_EQ(fullform("c:\\" + n60 + "\\..\\clips", &out), FULLOK);
    EXPECT_EQ(out, "C:\\CLIPS\\");
    // the current directory counts: C:\WORK\ is 8 of the 50
    EXPECT_EQ(fullform(std::string(41, 'x'), &out), FULLOK);
    EXPECT_EQ(out, "C:\\WORK\\" + std::string(41, 'X') + "\\");
    EXPECT_EQ(fullform(std::string(42, 'x'), &out), FULLTOOLONG);
    EXPECT_EQ(fullform("d:", &out, 12), FULLOK);
    EXPECT_EQ(out, "D:\\PICS\\OLD\\");
    EXPECT_EQ(fullform("d:", &out, 11), FULLTOOLONG);
}

TEST(FullDirectory, CurrentDirectoryAsGiven)
{
    // DOS gives no leading backslash; one there would not double, and a
    // current directory of 63 characters (DOS's most) fits the work.
    char out[80];
    ASSERT_EQ(FULLDIRECTORY("x", 1, 'C', "\\WORK", out, 50), FULLOK);
    EXPECT_STREQ(out, "C:\\WORK\\X\\");
    ASSERT_EQ(FULLDIRECTORY("x", 1, 'c', "work\\sub", out, 50), FULLOK);
    EXPECT_STREQ(out, "C:\\WORK\\SUB\\X\\");
    const std::string deep = "AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF\\GGGGGG\\HH";
    ASSERT_EQ(deep.size(), 63u);
    ASSERT_EQ(FULLDIRECTORY("..\\..\\..\\..", 11, 'C', deep.c_str(), out, 50), FULLOK);
    EXPECT_STREQ(out, "C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\");
    EXPECT_EQ(FULLDIRECTORY("x", 1, 'C', deep.c_str(), out, 50), FULLTOOLONG);
    // a full answer does not look at it
    ASSERT_EQ(FULLDIRECTORY("c:\\x", 4, 'C', deep.c_str(), out, 50), FULLOK);
    EXPECT_STREQ(out, "C:\\X\\");
}

TEST(FullDirectory, DriveOfAnAnswer)
{
    EXPECT_EQ(PATHDRIVE("d:x", 3, 'C'), 'D');
    EXPECT_EQ(PATHDRIVE("D:", 2, 'C'), 'D');
    EXPECT_EQ(PATHDRIVE("clips", 5, 'C'), 'C');
    EXPECT_EQ(PATHDRIVE("\\d:", 3, 'A'), 'A');
    EXPECT_EQ(PATHDRIVE("d", 1, 'C'), 'C');
    EXPECT_EQ(PATHDRIVE("d:", 1, 'C'), 'C');  // N counts
    EXPECT_EQ(PATHDRIVE("1:x", 3, 'C'), 'C'); // a drive is a letter
}

} // namespace
