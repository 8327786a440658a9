// SPDX-License-Identifier: MIT
// Arbitrary bytes as a clip list file: loaded (or refused as no clip list),
// drawn, paged, an entry described and the list saved.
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
    if (code == -1 && ORDEX.BADLINE > 0) { // no clip list: asked for another, this one untouched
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
    // the saved file holds exactly the work list, line by line
    if (names.size() != 1 || names[0] != "ABCD.LST") fuzzrun::fail("a temporary file was left behind");
    // the saved file holds exactly the work list, line by line, and then the
    // lines past the entries held as they stood (or nothing but Ctrl-Z)
    std::string saved = vm::read_file("C:\\ABCD.LST");
    const size_t records = (size_t)ORDEX.LISTMAX * (LINECHARS + 2);
    if (saved.size() < records) fuzzrun::fail("saved list is too short");
    const std::string rest = saved.substr(records);
    if (rest.size() > bytes.size() || bytes.compare(bytes.size() - rest.size(), rest.size(), rest) != 0)
        fuzzrun::fail("what follows the entries is not the end of the old file");
    if (ORDEX.TAILLINES == 0 && rest.find_first_not_of('\x1a') != std::string::npos)
        fuzzrun::fail("text follows the entries of a list held whole");
    for (int i = 1; i <= ORDEX.LISTMAX; ++i) {
        char line[LINECHARS];
        LINEFROMRECORD(ORDEX.LIST[i], line);
        std::string want = std::string(line, LINECHARS) + "\r\n";
        if (saved.compare((size_t)(i - 1) * want.size(), want.size(), want) != 0)
            fuzzrun::fail("saved line differs from the entry");
    }
    return 0;
}
