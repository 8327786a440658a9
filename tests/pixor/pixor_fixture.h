// SPDX-License-Identifier: MIT
// Shared set-up of PIXOR's host tests: a fresh virtual machine, the kit
// without copies, a C:\CLIPS folder, and helpers to install, pop up and look
// at the screen, the speaker and the frame buffer.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "pixor/pixor.h"
#include "platform/vm/tsrvm.h"
#include "platform/vm/vm.h"
#include "platform/platform.h"
#include "platform/mode9.h"
#include "../common/key_script.h"

namespace pixortest {

inline const std::string ID = "PIXORZUL";

// Standard answers of the dialog: clip name abcd, directory c:\clips.
inline const std::string ANSWERS = "abcd\rc:\\clips\r";

using mode9::pixel;
using mode9::setpixel;

// A scene in which neighbouring pixels differ: every byte of the 32 KB.
inline void scene(uint8_t* fb, uint32_t seed = 12345)
{
    for (int i = 0; i < 0x8000; ++i) {
        seed = seed * 1103515245u + 12345u;
        fb[i] = (uint8_t)(seed >> 16);
    }
}

// The clip picture of a rectangle, cut straight from the frame buffer by
// the picture format: header, rows of (w + 1) / 2 bytes, and for an odd
// width the padding nibble that follows the row's last pixel.
inline std::string cut(const uint8_t* fb, int x1, int y1, int x2, int y2)
{
    const int w = x2 - x1 + 1, h = y2 - y1 + 1, n = (w + 1) / 2;
    std::string s;
    s += (char)((4 * w) & 0xFF);
    s += (char)((4 * w) >> 8);
    s += (char)(h & 0xFF);
    s += (char)(h >> 8);
    for (int y = y1; y <= y2; ++y)
        for (int k = 0; k < n; ++k) {
            const int x = x1 + 2 * k;
            int hi = pixel(fb, x, y), lo;
            if (x + 1 <= x2)
                lo = pixel(fb, x + 1, y);
            else if (x + 1 <= 319)
                lo = pixel(fb, x + 1, y);
            else
                lo = fb[mode9::lineoffset(y) + mode9::LINEBYTES] >> 4;
            s += (char)((hi << 4) | lo);
        }
    return s;
}

// The tones of the speaker log from index from on, silences left out.
inline std::vector<uint16_t> tones(size_t from = 0)
{
    std::vector<uint16_t> t;
    const auto& log = vm::speaker_log();
    for (size_t i = from; i < log.size(); ++i)
        if (log[i].hz) t.push_back(log[i].hz);
    return t;
}

// The list line PIXOR writes for a clip, built by the line layout.
inline std::string listline(const std::string& name, int w, int h, int size)
{
    char buf[80];
    std::snprintf(buf, sizeof buf, "%-12s %3d %3d %5d %s\r\n", name.c_str(), w, h, size, std::string(40, '.').c_str());
    return buf;
}

// Text with its control bytes shown (<0D> for Enter), for test names.
inline std::string shown(const std::string& t)
{
    std::string o;
    for (unsigned char c : t) {
        if (c >= 32 && c < 127) {
            o += (char)c;
        } else {
            char b[8];
            std::snprintf(b, sizeof b, "<%02X>", c);
            o += b;
        }
    }
    return o;
}

inline const std::vector<uint16_t> ERRORBEEP = {1056, 1008, 960, 912, 864, 816, 768};
inline const std::vector<uint16_t> BOOPTONES = {100, 100};
inline const std::vector<uint16_t> CHIRPTONES = {400, 800, 400};

inline std::vector<uint16_t> join(std::initializer_list<std::vector<uint16_t>> parts)
{
    std::vector<uint16_t> t;
    for (const auto& p : parts) t.insert(t.end(), p.begin(), p.end());
    return t;
}

// PIXOR's key script (tests/common/key_script.h): keys typed ahead, then
// one step at each wait for a key.
struct Script : keyscript::KeyScript<Script> {
    // Queued now, before the run: the keys the program finds waiting.
    Script& ahead(const std::string& s)
    {
        vm::type(s);
        return *this;
    }
    int run(const std::string& tail = " /T")
    {
        vm::set_command_tail(tail);
        return run_program(program_main);
    }
};

class PixorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vm::reset();
        tsrvm::reset();
        vm::make_dir("C:\\CLIPS");
    }
    void TearDown() override { tsrvm::reset(); }

    // Runs PIXOR with the command tail and the keys queued; the exit code.
    int start(const std::string& keys, const std::string& tail = " /T")
    {
        vm::set_command_tail(tail);
        vm::type(keys);
        return vm::run(program_main);
    }

    // Installs with the standard answers and checks that the copy stays.
    void install(const std::string& keys = ANSWERS)
    {
        ASSERT_EQ(start(keys), 0) << vm::screen_dump();
        ASSERT_TRUE(tsrvm::resident(ID)) << vm::screen_dump();
        ASSERT_EQ(vm::keys_pending(), 0u);
    }

    // Mode 9 with the test scene; returns the frame buffer.
    uint8_t* mode9(uint32_t seed = 12345)
    {
        plat::video_set_mode(9);
        scene(vm::framebuffer(), seed);
        return vm::framebuffer();
    }

    // The hot key with these GETKEY codes queued for the pop-up.
    tsrvm::Stroke popup(const std::vector<int>& keys)
    {
        for (int k : keys) vm::key(k);
        return tsrvm::hotkey('T');
    }

    // The resident copy's state as it keeps it between its routines.
    const PIXORSTATE& resident() const
    {
        const void* p = tsrvm::copy_data(ID);
        if (!p) throw std::runtime_error("no resident copy");
        return *static_cast<const PIXORSTATE*>(p);
    }

    std::string fbcopy() const { return std::string((const char*)vm::framebuffer(), 0x8000); }
};

} // namespace pixortest
