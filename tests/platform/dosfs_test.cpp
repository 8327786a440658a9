// SPDX-License-Identifier: MIT
// DOS file rules of the virtual machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/vm/vm.h"
#include "platform/platform.h"

namespace {

class Files : public ::testing::Test {
protected:
    void SetUp() override { vm::reset(); }

    // Whole content through an open handle, read in small pieces.
    static std::string slurp(int16_t h)
    {
        std::string s;
        char buf[7];
        int32_t n;
        while ((n = plat::f_read(h, buf, sizeof buf)) > 0) s.append(buf, (size_t)n);
        EXPECT_EQ(n, 0);
        return s;
    }
    static std::string read_via_dos(const char* path)
    {
        int16_t h = plat::f_open(path, plat::OPEN_READ);
        EXPECT_GE(h, 0) << path << " error " << -h;
        if (h < 0) return "<not opened>";
        std::string s = slurp(h);
        EXPECT_TRUE(plat::f_close(h));
        return s;
    }
    static void create_with(const char* path, const std::string& bytes)
    {
        int16_t h = plat::f_create(path);
        ASSERT_GE(h, 0) << path << " error " << -h;
        ASSERT_EQ(plat::f_write(h, bytes.data(), (uint16_t)bytes.size()), (int32_t)bytes.size());
        ASSERT_TRUE(plat::f_close(h));
    }
};

TEST_F(Files, NamesMatchWithoutRegardToCaseAndNewNamesAreUpperCase)
{
    vm::write_file("C:\\CLIPS\\ABCD.LST", "list");
    EXPECT_EQ(read_via_dos("c:\\clips\\abcd.lst"), "list");
    EXPECT_EQ(read_via_dos("C:\\Clips\\AbCd.LsT"), "list");

    // Entries the host made in lower case are still found by their DOS names.
    std::filesystem::create_directories(vm::root() + "/C/mixed");
    std::ofstream(vm::root() + "/C/mixed/Low.txt") << "low";
    EXPECT_EQ(read_via_dos("C:\\MIXED\\LOW.TXT"), "low");

    // A new name gets upper case on the disk; the folder keeps its host name.
    create_with("c:\\mixed\\new1.gra", "g");
    EXPECT_TRUE(std::filesystem::exists(vm::root() + "/C/mixed/NEW1.GRA"));
    EXPECT_FALSE(std::filesystem::exists(vm::root() + "/C/mixed/new1.gra"));
    EXPECT_EQ(vm::list_dir("C:\\MIXED"), (std::vector<std::string>{"LOW.TXT", "NEW1.GRA"}));
    // Creating an existing name in another case cuts that file, makes no second one.
    create_with("C:\\CLIPS\\abcd.lst", "x");
    EXPECT_EQ(vm::list_dir("C:\\CLIPS"), std::vector<std::string>{"ABCD.LST"});
    EXPECT_EQ(vm::read_file("C:\\CLIPS\\ABCD.LST"), "x");
}

TEST_F(Files, SpellingsOfOneName)
{
    vm::write_file("C:\\CLIPS\\ABCDEFGH.LST", "eight");
    vm::make_dir("C:\\CLIPS\\SUB");
    vm::set_current_dir("C:\\CLIPS\\SUB");
    const char* spellings[] = {
        "C:\\CLIPS\\ABCDEFGH.LST",
        "C:/CLIPS/ABCDEFGH.LST", // forward slashes, as DOS takes them
        "C:\\CLIPS/abcdefgh.lst",
        "C:\\CLIPS\\ABCDEFGH .LST", // trailing blanks of each part
        "C:\\CLIPS\\ABCDEFGH.LST  ",  "C:\\CLIPS  \\ABCDEFGH.LST",
        "C:\\CLIPS\\ABCDEFGHIJ.LSTX", // cut to 8.3
        "\\CLIPS\\ABCDEFGH.LST",      // current drive
        "..\\ABCDEFGH.LST",           // relative to C:\CLIPS\SUB
        "C:..\\ABCDEFGH.LST",         "C:\\CLIPS\\SUB\\..\\.\\ABCDEFGH.LST",
    };
    for (const char* p : spellings) {
        SCOPED_TRACE(p);
        EXPECT_EQ(read_via_dos(p), "eight");
    }
}

TEST_F(Files, RelativePathsResolveAgainstTheCurrentDirectory)
{
    vm::make_dir("C:\\CLIPS");
    vm::set_current_dir("c:\\clips");
    create_with("REL.LST", "r");
    create_with("C:DRV.LST", "d");
    create_with("\\TOP.LST", "t");
    EXPECT_EQ(vm::read_file("C:\\CLIPS\\REL.LST"), "r");
    EXPECT_EQ(vm::read_file("C:\\CLIPS\\DRV.LST"), "d");
    EXPECT_EQ(vm::read_file("C:\\TOP.LST"), "t");
    EXPECT_EQ(vm::list_dir("C:\\"), (std::vector<std::string>{"CLIPS", "TOP.LST"}));
    EXPECT_THROW(vm::set_current_dir("C:\\NOWHERE"), std::runtime_error);
}

// What int 21h fn 19h and 47h give: the drive letter, and a drive's
// directory without drive or leading backslash, in DOS's upper case.
TEST_F(Files, CurrentDriveAndDirectoryAsDosGivesThem)
{
    char buf[64];
    EXPECT_EQ(plat::f_current_drive(), 'C');
    ASSERT_TRUE(plat::f_current_dir('C', buf));
    EXPECT_STREQ(buf, "");
    std::filesystem::create_directories(vm::root() + "/C/Mixed/sub");
    vm::set_current_dir("c:\\mixed\\SUB");
    ASSERT_TRUE(plat::f_current_dir('C', buf));
    EXPECT_STREQ(buf, "MIXED\\SUB");
    ASSERT_TRUE(plat::f_current_dir('c', buf));
    EXPECT_STREQ(buf, "MIXED\\SUB");
    vm::make_dir("D:\\PICS");
    ASSERT_TRUE(plat::f_current_dir('D', buf));
    EXPECT_STREQ(buf, "");
    vm::set_current_dir("D:\\PICS");
    EXPECT_EQ(plat::f_current_drive(), 'D');
    vm::set_current_dir("C:\\");
    EXPECT_EQ(plat::f_current_drive(), 'C');
    ASSERT_TRUE(plat::f_current_dir('D', buf));
    EXPECT_STREQ(buf, "PICS") << "each drive keeps its own";
    ASSERT_TRUE(plat::f_current_dir('C', buf));
    EXPECT_STREQ(buf, "");
    std::strcpy(buf, "kept");
    EXPECT_FALSE(plat::f_current_dir('E', buf)); // no such drive
    EXPECT_EQ(vm::last_dos_error(), 15);
    EXPECT_FALSE(plat::f_current_dir('1', buf));
    EXPECT_STREQ(buf, "kept");
}

TEST_F(Files, NamesDosRefusesFailAndMakeNothing)
{
    vm::make_dir("C:\\CLIPS");
    const char* bad[] = {
        "C:\\CLIPS\\A*B.LST",
        "C:\\CLIPS\\A?.LST",
        "C:\\CLIPS\\A<B",
        "C:\\CLIPS\\A>B",
        "C:\\CLIPS\\A|B",
        "C:\\CLIPS\\A\"B",
        "C:\\CLIPS\\A+B",
        "C:\\CLIPS\\A=B",
        "C:\\CLIPS\\A,B",
        "C:\\CLIPS\\A;B",
        "C:\\CLIPS\\A[B",
        "C:\\CLIPS\\A]B",
        ("C:\\CLIPS\\A\x01"
         "B"),
        "C:\\CLIPS\\A\tB",
        "C:\\CLIPS\\A.B.C",
        "C:\\CLIPS\\.LST",
        "C:\\CLIPS\\   .LST",
        "C:\\CLIPS\\\\A.LST",
        "C:\\CLIPS\\",
        "C:\\CLIPS\\A:B",
        "C:\\..\\A.LST",
        "C:\\NOSUCH\\A.LST",
        "Q:\\A.LST",
    };
    for (const char* p : bad) {
        SCOPED_TRACE(p);
        EXPECT_EQ(plat::f_create(p), -3);
        EXPECT_EQ(plat::f_open(p, plat::OPEN_READ) < 0, true);
    }
    EXPECT_TRUE(vm::list_dir("C:\\CLIPS").empty());
    EXPECT_EQ(vm::list_dir("C:\\"), std::vector<std::string>{"CLIPS"});
    EXPECT_EQ(vm::open_files(), 0);
}

TEST_F(Files, ErrorCodes)
{
    vm::write_file("C:\\CLIPS\\A.LST", "a");
    EXPECT_EQ(plat::f_open("C:\\CLIPS\\NONE.LST", plat::OPEN_READ), -2);
    EXPECT_EQ(plat::f_open("C:\\NONE\\A.LST", plat::OPEN_READ), -3);
    EXPECT_EQ(plat::f_open("C:\\CLIPS", plat::OPEN_READ), -5);
    EXPECT_EQ(plat::f_create("C:\\CLIPS"), -5);
    EXPECT_EQ(plat::f_open("C:\\CLIPS\\A.LST", 3), -12);
    EXPECT_EQ(plat::f_read(7, nullptr, 1), -6);
    EXPECT_EQ(plat::f_write(1, "x", 1), -6);
    EXPECT_EQ(plat::f_seek(-1, 0, plat::SEEK_FROM_START), -6);
    EXPECT_FALSE(plat::f_close(5));
    EXPECT_EQ(vm::last_dos_error(), 6);
    EXPECT_FALSE(plat::f_delete("C:\\CLIPS\\NONE.LST"));
    EXPECT_EQ(vm::last_dos_error(), 2);
    EXPECT_FALSE(plat::f_delete("C:\\CLIPS"));
    EXPECT_EQ(vm::last_dos_error(), 5);

    int16_t r = plat::f_open("C:\\CLIPS\\A.LST", plat::OPEN_READ);
    int16_t w = plat::f_open("C:\\CLIPS\\A.LST", plat::OPEN_WRITE);
    ASSERT_GE(r, 0);
    ASSERT_GE(w, 0);
    char c;
    EXPECT_EQ(plat::f_write(r, "x", 1), -5);
    EXPECT_EQ(plat::f_read(w, &c, 1), -5);
    EXPECT_TRUE(plat::f_close(r));
    EXPECT_FALSE(plat::f_close(r)); // a handle closes once
    EXPECT_TRUE(plat::f_close(w));
    EXPECT_EQ(vm::read_file("C:\\CLIPS\\A.LST"), "a");
}

TEST_F(Files, HandlesStartAtFiveAndRunOut)
{
    vm::write_file("C:\\A.LST", "a");
    std::vector<int16_t> hs;
    for (int i = 0; i < 15; ++i) {
        int16_t h = plat::f_open("C:\\A.LST", plat::OPEN_READ);
        ASSERT_EQ(h, 5 + i);
        hs.push_back(h);
    }
    EXPECT_EQ(plat::f_open("C:\\A.LST", plat::OPEN_READ), -4);
    EXPECT_EQ(plat::f_create("C:\\B.LST"), -4);
    EXPECT_FALSE(vm::file_exists("C:\\B.LST"));
    ASSERT_TRUE(plat::f_close(hs[3]));
    EXPECT_EQ(plat::f_create("C:\\B.LST"), hs[3]); // the lowest free one again
    EXPECT_EQ(vm::open_files(), 15);
}

TEST_F(Files, RenameRefusesAnExistingTargetAndMovesWithinTheDrive)
{
    vm::write_file("C:\\CLIPS\\OLD.GRA", "old");
    vm::write_file("C:\\CLIPS\\TAKEN.GRA", "taken");
    vm::make_dir("C:\\OTHER");
    vm::make_dir("D:\\");

    EXPECT_FALSE(plat::f_rename("C:\\CLIPS\\OLD.GRA", "c:\\clips\\taken.gra"));
    EXPECT_EQ(vm::last_dos_error(), 5);
    EXPECT_FALSE(plat::f_rename("C:\\CLIPS\\OLD.GRA", "C:\\CLIPS\\old.gra")); // itself
    EXPECT_FALSE(plat::f_rename("C:\\CLIPS\\NONE.GRA", "C:\\CLIPS\\X.GRA"));
    EXPECT_EQ(vm::last_dos_error(), 2);
    EXPECT_FALSE(plat::f_rename("C:\\CLIPS\\OLD.GRA", "C:\\NONE\\X.GRA"));
    EXPECT_EQ(vm::last_dos_error(), 3);
    EXPECT_FALSE(plat::f_rename("C:\\CLIPS\\OLD.GRA", "D:\\X.GRA"));
    EXPECT_EQ(vm::last_dos_error(), 17);
    EXPECT_FALSE(plat::f_rename("C:\\CLIPS\\OLD.GRA", "C:\\CLIPS\\BAD?.GRA"));
    EXPECT_EQ(vm::read_file("C:\\CLIPS\\OLD.GRA"), "old");
    EXPECT_EQ(vm::read_file("C:\\CLIPS\\TAKEN.GRA"), "taken");

    EXPECT_TRUE(plat::f_rename("c:\\clips\\old.gra", "C:\\CLIPS\\new.gra"));
    EXPECT_EQ(vm::list_dir("C:\\CLIPS"), (std::vector<std::string>{"NEW.GRA", "TAKEN.GRA"}));
    EXPECT_TRUE(std::filesystem::exists(vm::root() + "/C/CLIPS/NEW.GRA"));
    EXPECT_TRUE(plat::f_rename("C:\\CLIPS\\NEW.GRA", "C:\\OTHER\\MOVED.GRA"));
    EXPECT_EQ(vm::read_file("C:\\OTHER\\MOVED.GRA"), "old");
    EXPECT_FALSE(vm::file_exists("C:\\CLIPS\\NEW.GRA"));
}

TEST_F(Files, DeleteRemovesTheFile)
{
    vm::write_file("C:\\CLIPS\\A.GRA", "a");
    EXPECT_TRUE(plat::f_delete("c:\\clips\\a.gra"));
    EXPECT_FALSE(vm::file_exists("C:\\CLIPS\\A.GRA"));
    EXPECT_FALSE(plat::f_delete("C:\\CLIPS\\A.GRA"));
}

TEST_F(Files, ZeroByteWriteSetsTheEndAtThePosition)
{
    create_with("C:\\T.LST", "HELLOWORLD");
    int16_t h = plat::f_open("C:\\T.LST", plat::OPEN_READWRITE);
    ASSERT_GE(h, 0);
    EXPECT_EQ(plat::f_seek(h, 5, plat::SEEK_FROM_START), 5);
    EXPECT_EQ(plat::f_write(h, "", 0), 0);
    EXPECT_EQ(plat::f_seek(h, 0, plat::SEEK_FROM_END), 5);
    EXPECT_EQ(plat::f_write(h, "!", 1), 1);
    EXPECT_EQ(plat::f_seek(h, 2, plat::SEEK_FROM_START), 2);
    EXPECT_EQ(plat::f_write(h, nullptr, 0), 0);
    EXPECT_TRUE(plat::f_close(h));
    EXPECT_EQ(vm::read_file("C:\\T.LST"), "HE");
}

TEST_F(Files, SeekFromEachOrigin)
{
    create_with("C:\\S.LST", "0123456789");
    int16_t h = plat::f_open("C:\\S.LST", plat::OPEN_READ);
    ASSERT_GE(h, 0);
    char c[2] = {};
    EXPECT_EQ(plat::f_seek(h, -3, plat::SEEK_FROM_END), 7);
    EXPECT_EQ(plat::f_read(h, c, 1), 1);
    EXPECT_EQ(c[0], '7');
    EXPECT_EQ(plat::f_seek(h, -5, plat::SEEK_FROM_CURRENT), 3);
    EXPECT_EQ(plat::f_read(h, c, 2), 2);
    EXPECT_EQ(std::string(c, 2), "34");
    EXPECT_EQ(plat::f_seek(h, 9, plat::SEEK_FROM_START), 9);
    EXPECT_EQ(plat::f_read(h, c, 2), 1); // short at the end
    EXPECT_EQ(plat::f_read(h, c, 2), 0);
    // Before the start: refused, and the position stays where it was.
    EXPECT_EQ(plat::f_seek(h, 4, plat::SEEK_FROM_START), 4);
    EXPECT_LT(plat::f_seek(h, -20, plat::SEEK_FROM_END), 0);
    EXPECT_LT(plat::f_seek(h, -5, plat::SEEK_FROM_CURRENT), 0);
    EXPECT_EQ(plat::f_seek(h, 0, plat::SEEK_FROM_CURRENT), 4);
    EXPECT_EQ(plat::f_seek(h, 0, 3), -1);
    EXPECT_TRUE(plat::f_close(h));
}

TEST_F(Files, HostSideHelpersUseTheSameRules)
{
    vm::write_file("c:\\deep\\er\\f.lst", "abc");
    EXPECT_EQ(vm::host_path("C:\\DEEP\\ER\\F.LST"), vm::root() + "/C/DEEP/ER/F.LST");
    EXPECT_EQ(vm::host_path("c:/deep/er/f.lst"), vm::root() + "/C/DEEP/ER/F.LST");
    EXPECT_TRUE(vm::file_exists("C:\\DEEP\\ER\\F.LST"));
    EXPECT_FALSE(vm::file_exists("C:\\DEEP\\ER"));
    EXPECT_EQ(vm::read_file("C:\\DEEP\\ER\\F.LST"), "abc");
    EXPECT_THROW(vm::read_file("C:\\DEEP\\NONE.LST"), std::runtime_error);
    EXPECT_THROW(vm::list_dir("C:\\NONE"), std::runtime_error);
}

// Directory search as DOS answers it: patterns with * and ?, the 8.3 form
// of each name, directories only when asked for, and nothing for a folder
// that is not there. The same answers PLATTEST checks in DOSBox.
TEST_F(Files, FindMatchesPatternsAndTellsDirectoriesApart)
{
    vm::write_file("C:\\CLIPS\\ABCD.LST", "1");
    vm::write_file("C:\\CLIPS\\best.lst", "22");
    vm::write_file("C:\\CLIPS\\ABCD1.GRA", "333");
    std::ofstream(vm::root() + "/C/CLIPS/LONGERNAME.LST") << "x"; // a host name DOS shows not
    vm::make_dir("C:\\CLIPS\\DIR.LST");
    vm::make_dir("C:\\CLIPS\\ABCD.$$0");
    vm::set_readonly("C:\\CLIPS\\ABCD1.GRA", true);
    struct Case {
        const char* pattern;
        uint8_t attr;
        std::vector<std::string> found;
    };
    const Case cases[] = {
        {"C:\\CLIPS\\*.LST", 0, {"ABCD.LST", "BEST.LST"}},
        {"C:\\CLIPS\\*.LST", plat::ATTR_DIRECTORY, {"ABCD.LST", "BEST.LST", "DIR.LST"}},
        {"C:\\CLIPS\\*.*", 0, {"ABCD.LST", "ABCD1.GRA", "BEST.LST"}},
        {"c:/clips/abcd?.*", 0, {"ABCD.LST", "ABCD1.GRA"}},
        {"C:\\CLIPS\\ABCD.$$0", 0, {}},
        {"C:\\CLIPS\\ABCD.$$0", plat::ATTR_DIRECTORY, {"ABCD.$$0"}},
        {"C:\\CLIPS\\ABCD.$$1", plat::ATTR_DIRECTORY, {}},
        {"C:\\CLIPS\\B*", 0, {}}, // * fills the name, the extension stays empty
        {"C:\\NOPE\\*.LST", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " attr " + std::to_string(c.attr));
        std::vector<std::string> got;
        plat::finddata f;
        for (bool more = plat::f_find_first(c.pattern, c.attr, &f); more; more = plat::f_find_next(&f)) {
            got.push_back(f.name);
            const bool dir = got.back() == "DIR.LST" || got.back() == "ABCD.$$0";
            EXPECT_EQ((f.attr & plat::ATTR_DIRECTORY) != 0, dir);
            EXPECT_EQ((f.attr & plat::ATTR_READONLY) != 0, got.back() == "ABCD1.GRA");
            if (!dir) {
                EXPECT_EQ(f.size, got.back() == "ABCD.LST" ? 1u : got.back() == "BEST.LST" ? 2u : 3u);
            }
            ASSERT_LT(got.size(), 10u) << "the search does not end";
        }
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.found);
    }
}

} // namespace
