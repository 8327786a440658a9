// SPDX-License-Identifier: MIT
// The streamed save: STREAMPIC writes what GETPIC of the whole rectangle
// gives, a piece of rows at a time through the stream buffer; and a save
// whose writes or close fail after the room was granted leaves no partial
// image and no line without its image.
#include "pixor_fixture.h"

#include <cctype>
#include <functional>

#include "common/tgraph50.h"
#include "platform/vm/tsrvm.h"

namespace pixortest {
namespace {

const char* LST = "C:\\CLIPS\\ABCD.LST";

struct Rect {
    const char* name;
    int16_t x1, y1, x2, y2;
};

void PrintTo(const Rect& r, std::ostream* os)
{
    *os << r.name << " (" << r.x1 << "," << r.y1 << ")-(" << r.x2 << "," << r.y2 << ")";
}

class Stream : public PixorTest, public ::testing::WithParamInterface<Rect> {};

// A whole-screen piece is one row (4 + 160 bytes); a 33-pixel row is 17
// bytes, 9 rows to a piece.
TEST_P(Stream, WritesTheBytesOfGetpic)
{
    const Rect r = GetParam();
    ASSERT_EQ(STREAMBYTES, 4 + 160) << "the cases are chosen for this piece size";
    mode9();
    const uint32_t size = CLIPSIZE(r.x1, r.y1, r.x2, r.y2);
    std::vector<uint8_t> whole(size + 1, 0xEE);
    GETPIC(whole.data(), r.x1, r.y1, r.x2, r.y2);
    ASSERT_EQ(whole[size], 0xEE);
    whole.pop_back();

    // What lies after the buffer (the kit's spare area) must stay untouched.
    tsrvm::fill_after_spare(0xA5);
    const int16_t h = plat::f_create("C:\\CLIPS\\S.GRA");
    ASSERT_GE(h, 0);
    EXPECT_TRUE(STREAMPIC(h, r.x1, r.y1, r.x2, r.y2));
    ASSERT_TRUE(plat::f_close(h));
    EXPECT_EQ(vm::read_file("C:\\CLIPS\\S.GRA"), std::string(whole.begin(), whole.end()));
    EXPECT_TRUE(tsrvm::after_spare_is(0xA5)) << "a piece ran past the stream buffer";
}

INSTANTIATE_TEST_SUITE_P(Rectangles, Stream,
                         ::testing::Values(Rect{"one pixel at an odd X", 5, 7, 5, 7}, Rect{"one pixel", 0, 199, 0, 199},
                                           Rect{"odd X and odd width", 3, 10, 11, 40},
                                           Rect{"odd width at the right edge", 317, 190, 319, 199},
                                           Rect{"one row", 0, 50, 319, 50}, Rect{"one column", 161, 0, 161, 199},
                                           Rect{"whole screen", 0, 0, 319, 199}, Rect{"two whole pieces", 0, 0, 319, 1},
                                           Rect{"199 rows: the last piece one", 0, 1, 319, 199},
                                           Rect{"9 rows to a piece, 100 rows", 1, 0, 33, 99}),
                         [](const ::testing::TestParamInfo<Rect>& i) {
                             std::string n;
                             for (const char* c = i.param.name; *c; ++c)
                                 n += std::isalnum((unsigned char)*c) ? *c : '_';
                             return n;
                         });

class StreamFaults : public PixorTest {
protected:
    // Installs for a list that holds one line, takes the whole screen with D
    // under the fault that set() injects, and checks what is left.
    void save(const std::function<void()>& set, bool imagekept, const std::string& trace)
    {
        SCOPED_TRACE(trace);
        SetUp();
        const std::string old = listline("OLD1.GRA", 1, 1, 6);
        vm::write_file(LST, old);
        install(ANSWERS + "a1\r");
        const uint8_t* fb = mode9();
        vm::clear_speaker_log();
        set();
        ASSERT_EQ(popup({'D'}), tsrvm::POPPED_UP);
        vm::writes_fail_after(-1);
        vm::close_fails(false);
        EXPECT_EQ(vm::open_files(), 0);
        EXPECT_EQ(tones(), join({CHIRPTONES, CHIRPTONES, BOOPTONES})) << "one BOOP";
        EXPECT_EQ(vm::read_file(LST), old) << "no line, nor a part of one";
        EXPECT_EQ(vm::file_exists("C:\\CLIPS\\ABCD1.GRA"), imagekept);
        if (imagekept) {
            EXPECT_EQ(vm::read_file("C:\\CLIPS\\ABCD1.GRA"), cut(fb, 0, 0, 319, 199));
        }
        EXPECT_EQ(resident().CLIPNUMBER, 1) << "the number comes back (a file left under it is passed over)";
    }
};

// The disk fills up, or is write-protected, after N more bytes, where the
// room asked for before did not see it coming: N across the first piece
// (header and four rows: 644 bytes), the second (640), the image's end and
// the list line (69 bytes) after it. An image cut short is deleted; a whole
// image whose line fails is kept without it.
TEST_F(StreamFaults, WritesFailingAfterNBytesLeaveWholeFilesOnly)
{
    const long GRA = 32004, LINE = 69;
    for (int error : {0, 19})
        for (long n :
             {0L, 3L, 4L, 643L, 644L, 645L, 1283L, 1284L, 1285L, GRA - 640, GRA - 1, GRA, GRA + 1, GRA + LINE - 1}) {
            save([&] { vm::writes_fail_after(n, error); }, n >= GRA,
                 (error ? "write protected after " : "disk full after ") + std::to_string(n));
        }
}

TEST_F(StreamFaults, ImageThatCannotBeClosedIsDeletedAndGetsNoLine)
{
    save([] { vm::close_fails(true); }, false, "failed close");
}

} // namespace
} // namespace pixortest
