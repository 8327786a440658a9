// SPDX-License-Identifier: MIT
// Arbitrary bytes as a clip image file, shown by View.
#include "fuzz_driver.h"
#include "platform/mode9.h"

using fuzzrun::Step;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vm::reset();
    char line[69];
    CLIPLINE("ABCD1.GRA", 9, 0, 0, 9, 9, 54, line);
    std::string list(line, 69);
    vm::write_file("C:\\ABCD.LST", list);
    vm::write_file("C:\\ABCD1.GRA", std::string((const char*)data, size));
    static const std::vector<Step> script = {
        {"ABCD\r\r", 0},
        {"V", 0},
        {" ", 0},
        {"q", 0},
    };
    int code = fuzzrun::run_ordex(script);
    if (code != 0) fuzzrun::fail("ORDEX did not end by itself");
    if (vm::open_files() != 0) fuzzrun::fail("a file was left open");
    if (vm::read_file("C:\\ABCD.LST") != list) fuzzrun::fail("View changed the list file");

    // What a valid header announces.
    unsigned w = 0, h = 0;
    if (size >= 4) {
        w = (unsigned)(data[0] | data[1] << 8) / 4;
        h = (unsigned)(data[2] | data[3] << 8);
    }
    bool header = w >= 1 && w <= 320 && h >= 1 && h <= 200;
    size_t announced = header ? 4 + (size_t)((w + 1) / 2) * h : 0;
    bool valid = header && size >= announced;

    bool shown = false;
    for (uint8_t m : vm::mode_calls()) shown |= (m & 0x7F) == 9;
    if (shown != valid) fuzzrun::fail(valid ? "a valid picture was not shown" : "an invalid picture was shown");
    if (shown) {
        // the picture at 0, 0; the rest of the screen cleared
        const uint8_t* fb = vm::framebuffer();
        for (unsigned y = 0; y < 200; ++y)
            for (unsigned x = 0; x < 320; ++x) {
                unsigned px = mode9::pixel(fb, (int)x, (int)y);
                unsigned want = 0;
                if (x < w && y < h) {
                    uint8_t s = data[4 + y * ((w + 1) / 2) + x / 2];
                    want = x % 2 ? s & 15 : s >> 4;
                }
                if (px != want) fuzzrun::fail("the screen does not show the picture");
            }
    }
    return 0;
}
