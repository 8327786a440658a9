// SPDX-License-Identifier: MIT
// What each program's variant of the shared code gives it: BOX colours and
// the PUTPIC combining rule. Built once per variant.
#include "common/console.h"
#include "common/tgraph50.h"
#include "platform/vm/vm.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <string>
#include "common/variant.h"
#include "common/textout.h"

namespace {

#if defined(VARIANT_PIXOR)
const int FRAME = 9, AFTER = 7;
const bool XORFORM = true;
#else
const int FRAME = 10, AFTER = 10;
const bool XORFORM = false;
#endif

class Variant : public ::testing::Test {
protected:
    void SetUp() override { vm::reset(); }

    // Row of the box as code page 437 bytes.
    static std::string edge(char l, int n, char r)
    {
        return std::string(1, l) + std::string(n + 2, '\xC4') + std::string(1, r);
    }

    void checkbox(const std::string& text)
    {
        const int n = (int)text.size();
        EXPECT_EQ(edge('\xDA', n, '\xBF'), vm::row_trimmed(1));
        EXPECT_EQ("\xB3 " + text + " \xB3", vm::row_text(2).substr(0, n + 4));
        EXPECT_EQ(edge('\xC0', n, '\xD9'), vm::row_trimmed(3));
        EXPECT_EQ(n + 4, (int)vm::row_trimmed(2).size());
        for (int row = 1; row <= 3; ++row)
            for (int col = 1; col <= n + 4; ++col) {
                bool inner = row == 2 && col > 1 && col < n + 4;
                EXPECT_EQ(inner ? 15 : FRAME, vm::cell(col, row).fg) << col << "," << row;
                EXPECT_EQ(0, vm::cell(col, row).bg) << col << "," << row;
            }
        for (int row = 4; row <= 25; ++row) EXPECT_EQ("", vm::row_trimmed(row)) << row;
        EXPECT_EQ(' ', vm::cell(n + 5, 1).ch);
        EXPECT_EQ(1, vm::cursor_col());
        EXPECT_EQ(4, vm::cursor_row());
        EXPECT_EQ(AFTER, vm::text_color());
        EXPECT_EQ(0, vm::text_background());
    }

    void spoil()
    {
        plat::con_background(4);
        plat::con_color(14);
        for (int r = 1; r <= 25; ++r) {
            plat::con_goto(1, r);
            plat::con_write("garbage garbage garbage");
        }
    }
};

TEST_F(Variant, EmptyBoxIsFourColumns)
{
    spoil();
    BOX("");
    checkbox("");
    EXPECT_EQ("\xB3  \xB3", vm::row_trimmed(2));
}

TEST_F(Variant, TitleBox)
{
    spoil();
    BOX("ORDEX 1.01");
    checkbox("ORDEX 1.01");
    EXPECT_EQ(14u, vm::row_trimmed(1).size());
    EXPECT_EQ(std::string(12, '\xC4'), vm::row_trimmed(1).substr(1, 12));
}

TEST_F(Variant, BoxOfALengthPrefixedString)
{
    PSTR<255> s;
    s.assign("Installing PIXOR [1.01]");
    BOX(s);
    checkbox("Installing PIXOR [1.01]");
}

TEST_F(Variant, NextOutputColour)
{
    BOX("X");
    WRITE("next");
    EXPECT_EQ(AFTER, vm::cell(1, 4).fg);
}

TEST_F(Variant, PutpicCombiningRule)
{
    const uint8_t pic[] = {8, 0, 1, 0, 0x0F};
    vm::framebuffer()[0] = 0x55;
    PUTPIC(pic, 0, 0);
    PUTPIC(pic, 0, 0);
    EXPECT_EQ(XORFORM ? 0x55 : 0x0F, vm::framebuffer()[0]);
}

} // namespace
