// SPDX-License-Identifier: MIT
// The resident kit's model on the virtual machine: the hot key is the one
// the program handed to install, not any one program's.
#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>

#include "platform/tsr.h"
#include "platform/vm/tsrvm.h"
#include "platform/vm/vm.h"
#include "platform/platform.h"

namespace {

int popped;
void countpopup(uint32_t) { ++popped; }

// Ctrl+F1 (scan 3Bh, Ctrl = shift byte bit 2).
void ctrlf1program()
{
    tsr::startup();
    tsr::set_routine(tsr::CODE_POPUP, countpopup);
    uint16_t number;
    if (tsr::check_resident("KITTEST1", &number) == 0) tsr::install(0x3B, 0x04, tsr::OPT_POPUP, 100);
    plat::halt(1);
}

class TsrModel : public ::testing::Test {
protected:
    void SetUp() override
    {
        vm::reset();
        tsrvm::reset();
        vm::set_free_paragraphs(1000);
        popped = 0;
    }
    void TearDown() override { tsrvm::reset(); }
};

TEST_F(TsrModel, HotKeyIsTheOneOfTheInstall)
{
    EXPECT_THROW(tsrvm::hotkey('x'), std::logic_error) << "no install yet: no hot key";
    ASSERT_EQ(vm::run(ctrlf1program), 0);
    ASSERT_TRUE(tsrvm::resident("KITTEST1"));

    EXPECT_EQ(tsrvm::hotkey('x'), tsrvm::POPPED_UP);
    EXPECT_EQ(popped, 1);
    EXPECT_EQ(tsrvm::press(0x3B, 0x04 | 0x40, 'x'), tsrvm::POPPED_UP) << "Caps Lock does not count";
    EXPECT_EQ(popped, 2);
    for (auto k : {std::pair<uint8_t, uint8_t>{0x14, 0x03}, {0x3B, 0x00}, {0x3B, 0x05}}) {
        EXPECT_EQ(tsrvm::press(k.first, k.second, 'x'), tsrvm::PASSED) << int(k.first) << " " << int(k.second);
        EXPECT_EQ(plat::key_read(), 'x');
    }
    EXPECT_EQ(popped, 2);
}

} // namespace
