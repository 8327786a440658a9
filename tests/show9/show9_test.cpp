// SPDX-License-Identifier: MIT
// SHOW9's command line on the virtual machine: options get the usage line,
// a missing file its message; neither switches to Mode 9.
#include <gtest/gtest.h>
#include <string>

#include "platform/platform.h"
#include "platform/vm/vm.h"

namespace {

const char* const USAGE = "Usage: SHOW9 [FILE.GRA]   (no file: the test scene)";

struct TailCase {
    const char* tail;
    const char* row1; // what the program writes
};

void PrintTo(const TailCase& c, std::ostream* os) { *os << "tail \"" << c.tail << '"'; }

class CommandLine : public ::testing::TestWithParam<TailCase> {};

TEST_P(CommandLine, IsRefusedInTextMode)
{
    const TailCase& c = GetParam();
    vm::reset();
    vm::write_file("C:\\CLIP.GRA", std::string("\x04\x00\x01\x00\x50", 5));
    vm::set_command_tail(c.tail);
    EXPECT_EQ(vm::run(program_main), 1);
    EXPECT_EQ(vm::row_trimmed(1), c.row1);
    EXPECT_EQ(vm::row_trimmed(2), "");
    EXPECT_EQ(vm::video_mode(), 3);
    EXPECT_TRUE(vm::mode_calls().empty()) << "no switch to Mode 9";
}

INSTANTIATE_TEST_SUITE_P(Tails, CommandLine,
                         ::testing::Values(TailCase{" /?", USAGE}, TailCase{"/?", USAGE}, TailCase{" /x", USAGE},
                                           TailCase{" /T", USAGE}, TailCase{" CLIP.GRA /?", USAGE},
                                           TailCase{"  /? CLIP.GRA", USAGE},
                                           TailCase{" MISSING.GRA", "SHOW9: cannot open MISSING.GRA"},
                                           TailCase{" A/B.GRA", "SHOW9: cannot open A/B.GRA"}));

// A file is still shown: the usage line is for options only.
TEST(CommandLine, AFileIsShown)
{
    vm::reset();
    vm::write_file("C:\\CLIP.GRA", std::string("\x04\x00\x01\x00\x50", 5));
    vm::set_command_tail(" CLIP.GRA");
    vm::type(" ");
    EXPECT_EQ(vm::run(program_main), 0);
    ASSERT_FALSE(vm::mode_calls().empty());
    EXPECT_EQ(vm::mode_calls().front(), 9);
}

} // namespace
