// SPDX-License-Identifier: MIT
// The DOS name rules: characters, devices, 8.3 names, clip names, bare names;
// the paths of a list and its clips.
#include <gtest/gtest.h>
#include <cstring>

#include "common/dosname.h"
#include "hostile_names.h"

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

} // namespace
