// SPDX-License-Identifier: MIT
// Arbitrary bytes as a clip list file: loaded (or refused as no clip list),
// drawn, paged, an entry described and the list saved.
#include "fuzz_driver.h"
#include "../tests/common/hostile_lists.h"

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
    // no clip list, or a text with no list line that N declined: another
    // one asked for, this one untouched
    if (code == -1 && (ORDEX.BADLINE > 0 || (ORDEX.LISTMAX > 0 && !ORDEX.LISTLIKE))) {
        if (vm::read_file("C:\\ABCD.LST") != bytes || vm::list_dir("C:\\").size() != 1)
            fuzzrun::fail("a file that is no clip list was written");
        return 0;
    }
    if (code != 0) fuzzrun::fail("ORDEX did not end by itself");
    if (vm::open_files() != 0) fuzzrun::fail("a file was left open");

    auto names = vm::list_dir("C:\\");
    if (vm::file_exists("C:\\ABCD.LST") && vm::read_file("C:\\ABCD.LST") == bytes) {
        if (names.size() != 1) fuzzrun::fail("a file was left behind");
        return 0;
    }
    // an empty list has nothing to change: never rewritten
    if (ORDEX.LISTMAX == 0) fuzzrun::fail("an unchanged list was rewritten");
    if (names.size() != 1 || names[0] != "ABCD.LST") fuzzrun::fail("a temporary file was left behind");
    // the saved file is the old one line for line: the entry described in
    // list form (with CR LF where its line had a line end), every other
    // line, empty ones and those past the entries held, byte for byte
    const auto before = hostile::raw_lines(bytes), after = hostile::raw_lines(vm::read_file("C:\\ABCD.LST"));
    if (before.size() != after.size()) fuzzrun::fail("the saved list has other lines");
    int entry = 0, changed = 0;
    for (size_t i = 0; i < before.size(); ++i) {
        if (!before[i].empty) ++entry;
        if (before[i].raw == after[i].raw) continue;
        if (before[i].empty || entry > ORDEX.LISTMAX || ++changed > 1)
            fuzzrun::fail("a line nobody changed was rewritten");
        char line[LINECHARS];
        LINEFROMRECORD(ORDEX.LIST[entry], line);
        if (after[i].raw != std::string(line, LINECHARS) + (before[i].ended ? "\r\n" : ""))
            fuzzrun::fail("the changed line is not its entry in list form");
    }
    return 0;
}
