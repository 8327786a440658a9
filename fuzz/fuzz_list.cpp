// SPDX-License-Identifier: MIT
// Arbitrary bytes as a clip list file: loaded, drawn, paged, an entry
// described and the list saved.
#include "fuzz_driver.h"

using fuzzrun::Step;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vm::reset();
    std::string bytes((const char*)data, size);
    vm::write_file("C:\\ABCD.LST", bytes);
    static const std::vector<Step> script = {
        {"ABCD\r\r", 0}, {nullptr, KEYPGDN}, {nullptr, KEYDOWN}, {nullptr, KEYUP}, {"V", 0},
        {"N", 0},        {"D", 0},           {"fuzz\r", 0},      {"q", 0},         {" ", 0},
    };
    int code = fuzzrun::run_ordex(script);
    if (code != 0) fuzzrun::fail("ORDEX did not end by itself");
    if (vm::open_files() != 0) fuzzrun::fail("a file was left open");

    auto names = vm::list_dir("C:\\");
    if (vm::file_exists("C:\\ABCD.LST") && vm::read_file("C:\\ABCD.LST") == bytes) {
        if (names.size() != 1) fuzzrun::fail("a file was left behind");
        return 0;
    }
    // an empty list has nothing to change: never rewritten
    if (ORDEX.LISTMAX == 0) fuzzrun::fail("an unchanged list was rewritten");
    // the saved file holds exactly the work list, line by line
    if (names.size() != 1 || names[0] != "ABCD.LST") fuzzrun::fail("a temporary file was left behind");
    std::string saved = vm::read_file("C:\\ABCD.LST");
    if (saved.size() != (size_t)ORDEX.LISTMAX * (LINECHARS + 2)) fuzzrun::fail("saved list has the wrong size");
    for (int i = 1; i <= ORDEX.LISTMAX; ++i) {
        char line[LINECHARS];
        LINEFROMRECORD(ORDEX.LIST[i], line);
        std::string want = std::string(line, LINECHARS) + "\r\n";
        if (saved.compare((size_t)(i - 1) * want.size(), want.size(), want) != 0)
            fuzzrun::fail("saved line differs from the entry");
    }
    return 0;
}
