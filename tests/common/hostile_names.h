// SPDX-License-Identifier: MIT
// Names a user or a list may give: valid 8.3 names, and the ones DOS cuts,
// refuses or turns into a device. One table for the name rules and for the
// dialogs and commands of both programs that take a file name.
#pragma once
#include <cstring>
#include <string>
#include <vector>

namespace hostile {

struct Name {
    const char* text;
    bool dosname; // a valid 8.3 file name that names no device
    // Texts of four characters: a clip name both programs take.
    bool clipname() const { return std::strlen(text) == 4 && dosname && !std::strchr(text, '.'); }
    // The line input collects printable characters only.
    bool typeable() const
    {
        for (const char* c = text; *c; ++c)
            if ((unsigned char)*c < 32 || (unsigned char)*c > 126) return false;
        return true;
    }
};

// Typed on past every field and past the end of the row: 100 characters.
inline const char* overlong()
{
    return "OVERLONG"
           "overlong"
           "OVERLONG"
           "overlong"
           "OVERLONG"
           "overlong"
           "OVERLONG"
           "overlong"
           "OVERLONG"
           "overlong"
           "OVERLONG"
           "overlong"
           "OVER";
}

inline const std::vector<Name>& names()
{
    static const std::vector<Name> v = {
        // valid
        {"ABC.GRA", true},
        {"sunset", true},
        {"A", true},
        {"ABCDEFGH.GRA", true},
        {"abcd", true},
        {"AB12", true},
        {"1234", true},
        {"A$_!", true},
        {"X-~'", true},
        {"NULL", true},
        {"COM5", true},
        {"LPT4", true},
        {"CLOC", true},
        {"CONX.GRA", true},
        {"\x82T\x82.GRA", true},
        // too long a part, a second dot, an empty part
        {"ABCDEFGHI", false},
        {"AVERYVERYVERYLONG", false},
        {"ABC.GRAX", false},
        {overlong(), false},
        {"A.B.C", false},
        {"ABC.", false},
        {".GRA", false},
        {".", false},
        {"..", false},
        // blanks and characters DOS refuses
        {"A B", false},
        {"ab c", false},
        {"nul ", false},
        {"con ", false},
        {" ABC", false},
        {"ab*?", false},
        {"*.GRA", false},
        {"A?.GRA", false},
        {"c:\\c", false},
        {"C:X", false},
        {"A<B", false},
        {"A>B", false},
        {"A|B", false},
        {"A+B", false},
        {"A=B", false},
        {"A;B", false},
        {"A,B", false},
        {"A\"B", false},
        {"a/bc", false},
        {"A\\B", false},
        {"A[B", false},
        {"A]B", false},
        {"..\\X", false},
        {"a.bc", true}, // a file name, but no clip name
        // control bytes
        {"A\x01"
         "B",
         false},
        {"\x1b"
         "ABC",
         false},
        {"AB\x7f", false},
        // devices, with and without extension, any case
        {"NUL", false},
        {"nul.gra", false},
        {"CON", false},
        {"PRN.TXT", false},
        {"AUX", false},
        {"COM1", false},
        {"com4.gra", false},
        {"COM3", false},
        {"LPT1", false},
        {"lpt2", false},
        {"LPT3.X", false},
        {"CLOCK$", false},
        {"clock$.gra", false},
    };
    return v;
}

// Test-name text of a name: letters and digits kept, every other byte as hex.
inline std::string label(const char* text)
{
    std::string s;
    for (const char* c = text; *c; ++c) {
        unsigned char u = (unsigned char)*c;
        if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z')) {
            s += (char)u;
        } else {
            static const char* hex = "0123456789ABCDEF";
            s += "_";
            s += hex[u >> 4];
            s += hex[u & 15];
        }
    }
    return s.empty() ? "empty" : s;
}

// Spellings of a file's name in a list line and the name DOS opens for each
// (its truename's last part after the list's directory; "" when DOS opens
// none). e2e/test_lists.py asks DOS itself about the same table.
struct Spelling {
    const char* text;
    const char* dos;
};

inline std::vector<Spelling> spellings()
{
    return {
        {"ABCD.LST", "ABCD.LST"},
        {"abcd.lst", "ABCD.LST"},
        {"ABCD.LSTX", "ABCD.LST"},
        {"ABCD .LST", "ABCD.LST"},
        {" ABCD.LST", "ABCD.LST"},
        {"ABCD.LST1", "ABCD.LST"},
        {"AB CD.LST", "ABCD.LST"},
        {"ABCD.L ST", "ABCD.LST"},
        {"ABCD1.GRAX", "ABCD1.GRA"},
        {"ABCD1.GRA   ", "ABCD1.GRA"},
        {"ABCDEFGHIJ.GRA", "ABCDEFGH.GRA"},
        {"abcdefghi", "ABCDEFGH"},
        {"ABCD.", "ABCD"},
        {"A.B.C", ""},

    };
}

} // namespace hostile
