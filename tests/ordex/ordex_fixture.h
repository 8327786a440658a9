// SPDX-License-Identifier: MIT
// Helpers for driving ORDEX on the virtual machine: list files made with
// PIXOR's own line routine, clip image files, and a key script that feeds
// one step each time the program waits for a key.
#pragma once
#include <gtest/gtest.h>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "common/cliplist.h"
#include "common/console.h"
#include "common/tgraph50.h"
#include "ordex/ordex.h"
#include "platform/vm/vm.h"
#include "platform/mode9.h"
#include "../common/key_script.h"

namespace ot {

// One clip of a made-up list: ABCD<n>.GRA, w x h pixels.
struct Clip {
    std::string name;
    int w, h;
    std::string desc = std::string(40, '.');
    int size() const { return ((w + 1) / 2) * h + 4; }
};

inline Clip clip(int n) { return Clip{"ABCD" + std::to_string(n) + ".GRA", 8 + n, 4 + n % 5}; }

// PIXOR's line for a clip (69 bytes with CR LF).
inline std::string clip_line(const Clip& c)
{
    char out[69];
    CLIPLINE(c.name.c_str(), (int)c.name.size(), 0, 0, (int16_t)(c.w - 1), (int16_t)(c.h - 1), (uint16_t)c.size(), out);
    std::string s(out, 69);
    if (c.desc != std::string(40, '.')) {
        std::string d = c.desc;
        d.resize(40, ' ');
        s.replace(27, 40, d);
    }
    return s;
}

inline std::vector<Clip> clips(int n)
{
    std::vector<Clip> v;
    for (int i = 1; i <= n; ++i) v.push_back(clip(i));
    return v;
}

inline std::string list_bytes(const std::vector<Clip>& v)
{
    std::string s;
    for (const Clip& c : v) s += clip_line(c);
    return s;
}

// A picture: header and rows, pixel (x, y) = (x + 2y + seed) mod 16.
inline std::string picture(int w, int h, int seed = 0)
{
    std::string s;
    int bits = 4 * w;
    s += (char)(bits & 255);
    s += (char)(bits >> 8);
    s += (char)(h & 255);
    s += (char)(h >> 8);
    int row = (w + 1) / 2;
    for (int y = 0; y < h; ++y)
        for (int b = 0; b < row; ++b) {
            int hi = (2 * b + 2 * y + seed) & 15;
            int lo = 2 * b + 1 < w ? (2 * b + 1 + 2 * y + seed) & 15 : 0;
            s += (char)(hi << 4 | lo);
        }
    return s;
}

// Pixel (x, y) of the Mode 9 frame buffer.
inline int fb_pixel(int x, int y) { return mode9::pixel(vm::framebuffer(), x, y); }

// A list of clips with their picture files in the folder DIR ("C:\\" or
// "C:\\CLIPS\\").
inline void write_clips(const std::vector<Clip>& v, const std::string& dir = "C:\\")
{
    vm::write_file(dir + "ABCD.LST", list_bytes(v));
    int seed = 0;
    for (const Clip& c : v) vm::write_file(dir + c.name, picture(c.w, c.h, seed++));
}

// The text MARKLINE shows for an entry (columns 1-75).
inline std::string entry_text(const Clip& c)
{
    char b[128];
    std::string d = c.desc.substr(0, 40);
    std::snprintf(b, sizeof b, "%-15s%3d x %3d  %5d    %-40s", c.name.c_str(), c.w - 1, c.h - 1, c.size(), d.c_str());
    return b;
}

// Text with its control codes shown, for test names.
inline std::string shown(const std::string& t)
{
    std::string o;
    for (unsigned char c : t) {
        if (c == '\r')
            o += "<Enter>";
        else if (c == 27)
            o += "<Esc>";
        else if (c == 8)
            o += "<BS>";
        else if (c < 32 || c > 126) {
            char b[8];
            std::snprintf(b, sizeof b, "<%02X>", c);
            o += b;
        } else
            o += (char)c;
    }
    return o;
}

inline std::string cols(int row, int from, int to) { return vm::row_text(row).substr(from - 1, to - from + 1); }

// The row that shows the highlighted line (15 on 2), 0 if none.
inline int green_row()
{
    for (int r = 8; r <= 17; ++r)
        if (vm::cell(1, r).bg == 2) return r;
    return 0;
}

// Sounds in the speaker log.
inline int clicks()
{
    int n = 0;
    for (const vm::Tone& t : vm::speaker_log()) n += t.hz == 225;
    return n;
}
inline int boops()
{
    int n = 0;
    const auto& log = vm::speaker_log();
    for (size_t i = 0; i < log.size(); ++i) n += log[i].hz == 100 && (i == 0 || log[i - 1].hz != 100);
    return n / 2;
}

inline std::set<std::string> dir_set(const std::string& dir = "C:\\")
{
    auto v = vm::list_dir(dir);
    return std::set<std::string>(v.begin(), v.end());
}

// ORDEX's key script (tests/common/key_script.h).
struct Script : keyscript::KeyScript<Script> {
    // Name ABCD and the directory typed at the setup dialog.
    Script& open(const std::string& dir = "") { return keys("ABCD\r" + dir + "\r"); }
    int run() { return run_program(program_main); }
};

// Keys that move the highlight to entry i (1-based) from page 0 line 1.
inline std::vector<int> goto_entry(int i)
{
    std::vector<int> k;
    for (int p = 0; p < (i - 1) / 10; ++p) k.push_back(KEYPGDN);
    for (int e = 1; e < (i - 1) % 10 + 1; ++e) k.push_back(KEYDOWN);
    return k;
}

struct OrdexTest : ::testing::Test {
    void SetUp() override { vm::reset(); }
};

} // namespace ot
