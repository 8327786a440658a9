// SPDX-License-Identifier: MIT
// File faults a test can inject: disk full, write protection, read-only files.
#include <gtest/gtest.h>

#include <string>

#include "platform/vm/vm.h"
#include "platform/platform.h"

namespace {

class Faults : public ::testing::Test {
protected:
    void SetUp() override
    {
        vm::reset();
        vm::write_file("C:\\CLIPS\\KEEP.LST", "keep");
    }
};

TEST_F(Faults, DiskFullStoresWhatFitsAndReturnsTheShortCount)
{
    int16_t a = plat::f_create("C:\\CLIPS\\A.GRA");
    int16_t b = plat::f_create("C:\\CLIPS\\B.GRA");
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    vm::disk_full_after(10);
    EXPECT_EQ(plat::f_write(a, "123456", 6), 6);
    EXPECT_EQ(plat::f_write(b, "abcdef", 6), 4); // the count covers all files
    EXPECT_EQ(plat::f_write(a, "789", 3), 0);
    EXPECT_EQ(plat::f_write(b, "x", 1), 0);
    // Cutting a file still works on a full disk.
    EXPECT_EQ(plat::f_seek(a, 2, plat::SEEK_FROM_START), 2);
    EXPECT_EQ(plat::f_write(a, nullptr, 0), 0);
    EXPECT_TRUE(plat::f_close(a));
    EXPECT_TRUE(plat::f_close(b));
    EXPECT_EQ(vm::read_file("C:\\CLIPS\\A.GRA"), "12");
    EXPECT_EQ(vm::read_file("C:\\CLIPS\\B.GRA"), "abcd");

    vm::disk_full_after(-1);
    int16_t c = plat::f_open("C:\\CLIPS\\B.GRA", plat::OPEN_WRITE);
    ASSERT_GE(c, 0);
    ASSERT_EQ(plat::f_seek(c, 0, plat::SEEK_FROM_END), 4);
    EXPECT_EQ(plat::f_write(c, "ef", 2), 2);
    EXPECT_TRUE(plat::f_close(c));
    EXPECT_EQ(vm::read_file("C:\\CLIPS\\B.GRA"), "abcdef");
}

TEST_F(Faults, DiskFullAtZeroWritesNothing)
{
    vm::disk_full_after(0);
    int16_t h = plat::f_create("C:\\CLIPS\\Z.GRA"); // making the entry still works
    ASSERT_GE(h, 0);
    EXPECT_EQ(plat::f_write(h, "abc", 3), 0);
    EXPECT_TRUE(plat::f_close(h));
    EXPECT_EQ(vm::read_file("C:\\CLIPS\\Z.GRA"), "");
}

TEST_F(Faults, WriteProtectedDiskRefusesEveryChange)
{
    int16_t early = plat::f_open("C:\\CLIPS\\KEEP.LST", plat::OPEN_READWRITE);
    ASSERT_GE(early, 0);
    vm::write_protect(true);

    EXPECT_EQ(plat::f_create("C:\\CLIPS\\NEW.LST"), -19);
    EXPECT_EQ(plat::f_create("C:\\CLIPS\\KEEP.LST"), -19);
    EXPECT_EQ(plat::f_open("C:\\CLIPS\\KEEP.LST", plat::OPEN_WRITE), -19);
    EXPECT_EQ(plat::f_open("C:\\CLIPS\\KEEP.LST", plat::OPEN_READWRITE), -19);
    EXPECT_EQ(plat::f_write(early, "X", 1), -19);
    EXPECT_EQ(plat::f_write(early, nullptr, 0), -19);
    EXPECT_FALSE(plat::f_rename("C:\\CLIPS\\KEEP.LST", "C:\\CLIPS\\MOVED.LST"));
    EXPECT_EQ(vm::last_dos_error(), 19);
    EXPECT_FALSE(plat::f_delete("C:\\CLIPS\\KEEP.LST"));
    EXPECT_EQ(vm::last_dos_error(), 19);

    // Reading goes on.
    int16_t r = plat::f_open("C:\\CLIPS\\KEEP.LST", plat::OPEN_READ);
    ASSERT_GE(r, 0);
    char buf[8];
    EXPECT_EQ(plat::f_read(r, buf, sizeof buf), 4);
    EXPECT_EQ(plat::f_read(early, buf, sizeof buf), 4);
    EXPECT_TRUE(plat::f_close(r));
    EXPECT_TRUE(plat::f_close(early));
    EXPECT_EQ(vm::list_dir("C:\\CLIPS"), std::vector<std::string>{"KEEP.LST"});
    EXPECT_EQ(vm::read_file("C:\\CLIPS\\KEEP.LST"), "keep");

    vm::write_protect(false);
    EXPECT_TRUE(plat::f_delete("C:\\CLIPS\\KEEP.LST"));
}

TEST_F(Faults, ReadOnlyFileCanBeReadButNotChanged)
{
    vm::set_readonly("c:\\clips\\keep.lst", true);
    EXPECT_EQ(plat::f_open("C:\\CLIPS\\KEEP.LST", plat::OPEN_WRITE), -5);
    EXPECT_EQ(plat::f_open("C:\\CLIPS\\KEEP.LST", plat::OPEN_READWRITE), -5);
    EXPECT_EQ(plat::f_create("C:\\CLIPS\\KEEP.LST"), -5);
    EXPECT_FALSE(plat::f_delete("C:\\CLIPS\\KEEP.LST"));
    EXPECT_EQ(vm::last_dos_error(), 5);
    EXPECT_EQ(vm::read_file("C:\\CLIPS\\KEEP.LST"), "keep");

    int16_t r = plat::f_open("C:\\CLIPS\\KEEP.LST", plat::OPEN_READ);
    ASSERT_GE(r, 0);
    char buf[8];
    EXPECT_EQ(plat::f_read(r, buf, sizeof buf), 4);
    EXPECT_TRUE(plat::f_close(r));

    // The attribute goes with the file when it is renamed.
    EXPECT_TRUE(plat::f_rename("C:\\CLIPS\\KEEP.LST", "C:\\CLIPS\\KEPT.LST"));
    EXPECT_FALSE(plat::f_delete("C:\\CLIPS\\KEPT.LST"));
    // A new file under the old name is not read-only.
    int16_t n = plat::f_create("C:\\CLIPS\\KEEP.LST");
    ASSERT_GE(n, 0);
    EXPECT_TRUE(plat::f_close(n));
    EXPECT_TRUE(plat::f_delete("C:\\CLIPS\\KEEP.LST"));

    vm::set_readonly("C:\\CLIPS\\KEPT.LST", false);
    EXPECT_TRUE(plat::f_delete("C:\\CLIPS\\KEPT.LST"));
    EXPECT_THROW(vm::set_readonly("C:\\CLIPS\\NONE.LST", true), std::runtime_error);
}

TEST_F(Faults, ResetClearsFaultsAndClosesFiles)
{
    int16_t h = plat::f_open("C:\\CLIPS\\KEEP.LST", plat::OPEN_READ);
    ASSERT_GE(h, 0);
    std::string old_root = vm::root();
    vm::disk_full_after(0);
    vm::write_protect(true);
    vm::reset();

    EXPECT_EQ(vm::open_files(), 0);
    EXPECT_NE(vm::root(), old_root);
    EXPECT_EQ(vm::list_dir("C:\\"), std::vector<std::string>{});
    int16_t n = plat::f_create("C:\\NEW.LST");
    ASSERT_EQ(n, 5);
    EXPECT_EQ(plat::f_write(n, "abc", 3), 3);
    EXPECT_TRUE(plat::f_close(n));
}

} // namespace
