// SPDX-License-Identifier: MIT
// Lists as real disks hold them: other line ends, no final line end,
// Ctrl-Z inside, duplicates, an entry naming the list, more entries than
// ORDEX holds, a text that is no clip list. One table for PIXOR's append
// and ORDEX's load and save, and the reading rule written out once more,
// on its own, to account for every line.
#pragma once
#include <string>
#include <vector>

#include "common/cliplist.h"

namespace hostile {

// PIXOR's line for clip N of ABCD, 69 bytes.
inline std::string listline(int n)
{
    char out[69];
    std::string name = "ABCD" + std::to_string(n) + ".GRA";
    CLIPLINE(name.c_str(), (int)name.size(), 0, 0, 8, 4, (uint16_t)(5 * 5 + 4), out);
    return std::string(out, 69);
}

inline std::string lines(int from, int to, const std::string& end = "\r\n")
{
    std::string s;
    for (int i = from; i <= to; ++i) s += listline(i).substr(0, 67) + end;
    return s;
}

struct List {
    const char* what;
    std::string bytes;
    bool clip_list;     // false: a text no program may write to
    int next;           // a clip number past the list's own
    bool asked = false; // ORDEX asks before it works on it: no list line in it
};

// Line N of PIXOR's with byte AT replaced by C.
inline std::string with_byte(int n, size_t at, char c)
{
    std::string s = listline(n);
    s[at] = c;
    return s;
}

inline std::vector<List> lists()
{
    const std::string Z = "\x1a";
    std::string dup = lines(1, 2) + listline(1) + lines(3, 3);
    return {
        {"LF line ends", lines(1, 5, "\n"), true, 6},
        {"CR line ends", lines(1, 5, "\r"), true, 6},
        {"no final line end", lines(1, 4) + listline(5).substr(0, 67), true, 6},
        {"no final line end, LF ones", lines(1, 4, "\n") + listline(5).substr(0, 40), true, 6},
        {"Ctrl-Z inside (type x >> list)", lines(1, 2) + Z + lines(3, 5), true, 6},
        {"CR alone and a Ctrl-Z before the second line", lines(1, 1, "\r") + Z + lines(2, 3), true, 4},
        {"Ctrl-Z near the end, a line after it", lines(1, 4) + Z + lines(5, 5), true, 6},
        {"Ctrl-Z in a line", lines(1, 2) + listline(3).substr(0, 20) + Z + listline(3).substr(20), true, 4},
        {"an editor's end mark", lines(1, 3) + Z + Z + Z, true, 4},
        {"duplicates", dup, true, 4},
        {"an entry naming the list", lines(1, 2) + "ABCD.LST       0   0     5" + std::string(41, ' ') + "\r\n", true,
         3},
        {"101 entries", lines(1, 101), true, 102},
        {"1000 entries, mixed line ends", lines(1, 500, "\n") + lines(501, 1000), true, 1001},
        {"a text that is no list", "README for the clip tools\r\n\r\nThe tools read .LST files.\r\n", false, 1},
        {"a file with a NUL", lines(1, 2) + std::string("ABCD3.GRA\0", 10) + "\r\n", false, 4},
        {"an 81-character line", lines(1, 2) + listline(3).substr(0, 67) + "..............\r\n" + lines(4, 4), true, 5},
        {"a Ctrl-Z in place of a blank", lines(1, 2) + with_byte(3, 20, '\x1a'), true, 4},
        {"a tab after the name", lines(1, 3) + listline(4).insert(9, "\t"), true, 5},
        {"an empty line", lines(1, 2) + "\r\n" + lines(3, 3) + "\r\n", true, 4},
        {"a short-line text (dir /b)", "ABCD1.GRA\r\nABCD2.GRA\r\nTODO\r\n\r\n12\r\n", true, 3, true},
    };
}

// The first 67 characters of a line, blank-filled as a writer fills them.
inline std::string padded(const std::string& line)
{
    std::string s = line.substr(0, 67);
    s.resize(67, ' ');
    return s;
}

// The lines of a list by the reading rule (the first 67 characters of each
// non-empty line, blank-filled), from the bytes alone.
inline std::vector<std::string> text_lines(const std::string& bytes)
{
    std::vector<std::string> out;
    std::string line;
    bool open = false;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\x1a') continue;
        if (c == '\r' || c == '\n') {
            if (!line.empty()) out.push_back(padded(line));
            line.clear();
            open = false;
            if (c == '\r') {
                size_t j = i + 1;
                while (j < bytes.size() && bytes[j] == '\x1a') ++j;
                if (j < bytes.size() && bytes[j] == '\n') i = j;
            }
            continue;
        }
        line += c;
        open = true;
    }
    if (open && !line.empty()) out.push_back(padded(line));
    return out;
}

// LINE (its first 67 characters) with the description DESC, as a save
// writes an entry that was changed: by the writing rule.
inline std::string described(const std::string& line, const std::string& desc)
{
    LISTTYPE r;
    RECORDFROMLINE(line.data(), (int)line.size(), r);
    r.DESC.assign(desc.data(), (int)desc.size());
    char out[67];
    LINEFROMRECORD(r, out);
    return std::string(out, 67);
}

// The lines of a list as the file holds them, each with its line end (and
// the Ctrl-Z bytes the reading rule passes over in it); EMPTY: no text.
struct RawLine {
    std::string raw;
    bool empty;
    bool ended;
};

inline std::vector<RawLine> raw_lines(const std::string& bytes)
{
    std::vector<RawLine> out;
    RawLine cur{"", true, false};
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        cur.raw += c;
        if (c == '\x1a') continue;
        if (c != '\r' && c != '\n') {
            cur.empty = false;
            continue;
        }
        if (c == '\r') {
            size_t j = i + 1;
            while (j < bytes.size() && bytes[j] == '\x1a') ++j;
            if (j < bytes.size() && bytes[j] == '\n') ++j;
            cur.raw += bytes.substr(i + 1, j - i - 1);
            i = j - 1;
        }
        cur.ended = true;
        out.push_back(cur);
        cur = RawLine{"", true, false};
    }
    if (!cur.raw.empty()) out.push_back(cur);
    return out;
}

// BYTES with the Nth line that has text (from 1) replaced by LINE67 and
// CR LF (no line end where that line had none).
inline std::string with_line(const std::string& bytes, int n, const std::string& line67)
{
    std::string s;
    int k = 0;
    for (const RawLine& l : raw_lines(bytes)) {
        if (!l.empty && ++k == n)
            s += line67 + (l.ended ? "\r\n" : "");
        else
            s += l.raw;
    }
    return s;
}

} // namespace hostile
