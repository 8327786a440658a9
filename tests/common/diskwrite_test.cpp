// SPDX-License-Identifier: MIT
// Writes on a full disk: the room is asked for first, a cut checked after,
// also on a disk that reports a write without room as done (as DOSBox's FAT
// driver does).
#include <gtest/gtest.h>

#include "common/diskwrite.h"
#include "platform/vm/vm.h"
#include "platform/platform.h"

namespace {

TEST(DiskWrite, GrowthCountsTheClustersANewEndTakes)
{
    struct {
        uint32_t size, pos, n, cluster, growth;
    } cases[] = {
        {0, 0, 0, 512, 0},         {0, 0, 1, 512, 1},       {0, 0, 512, 512, 1},         {0, 0, 513, 512, 2},
        {100, 100, 412, 512, 0},   {100, 100, 413, 512, 1}, {512, 512, 1, 512, 1},       {1024, 0, 1024, 512, 0},
        {1024, 1000, 100, 512, 1}, {69, 0, 69, 1024, 0},    {32740, 32740, 69, 2048, 1}, {32004, 32004, 69, 2048, 0},
        {5, 10, 1, 1, 6},          {0, 0, 32004, 1, 32004},
    };
    for (auto& c : cases)
        EXPECT_EQ(GROWTH(c.size, c.pos, c.n, c.cluster), c.growth)
            << c.size << " " << c.pos << " " << c.n << " " << c.cluster;
}

class FullDisk : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { vm::reset(); }
    void TearDown() override { vm::reset(); }
};

// With room for 10 more bytes: a write of 11 writes nothing, also where the
// disk would have reported it done; overwriting inside the file needs none.
TEST_P(FullDisk, AWriteWithoutRoomWritesNothing)
{
    vm::write_file("C:\\A.TXT", "0123456789");
    vm::disk_full_after(10);
    vm::disk_lies(GetParam());
    int16_t h = plat::f_open("C:\\A.TXT", plat::OPEN_READWRITE);
    ASSERT_GE(h, 0);
    ASSERT_EQ(plat::f_seek(h, 0, plat::SEEK_FROM_END), 10);
    EXPECT_EQ(WRITEFILE(h, "abcdefghijk", 11), 0);
    EXPECT_EQ(plat::f_seek(h, 5, plat::SEEK_FROM_START), 5);
    EXPECT_EQ(WRITEFILE(h, "ABCDEFGHIJKLMNO", 15), 15) << "5 bytes inside the file, 10 beyond";
    EXPECT_EQ(WRITEFILE(h, "!", 1), 0);
    EXPECT_TRUE(plat::f_close(h));
    EXPECT_EQ(vm::read_file("C:\\A.TXT"), "01234ABCDEFGHIJKLMNO");
}

INSTANTIATE_TEST_SUITE_P(Disks, FullDisk, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "lying" : "honest"; });

TEST(DiskWrite, ACutThatDoesNotTakeIsAFailure)
{
    vm::reset();
    for (bool ignored : {false, true}) {
        vm::write_file("C:\\A.TXT", "0123456789");
        vm::cut_ignored(ignored);
        int16_t h = plat::f_open("C:\\A.TXT", plat::OPEN_READWRITE);
        ASSERT_GE(h, 0);
        ASSERT_EQ(plat::f_seek(h, 4, plat::SEEK_FROM_START), 4);
        EXPECT_EQ(CUTFILE(h), !ignored);
        EXPECT_EQ(plat::f_seek(h, 0, plat::SEEK_FROM_CURRENT), 4) << "the position stays";
        EXPECT_TRUE(plat::f_close(h));
        EXPECT_EQ(vm::read_file("C:\\A.TXT"), ignored ? "0123456789" : "0123");
    }
    vm::reset();
}

} // namespace
