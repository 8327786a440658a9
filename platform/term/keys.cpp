// SPDX-License-Identifier: MIT
// Terminal key sequences (xterm, VT220, the Linux console) to BIOS key codes.
#include "platform/term/keys.h"
#include "platform/term/cp437.h"

#include <vector>

namespace term {

namespace {

// Scan codes: plain, with Ctrl, with Alt.
struct Nav {
    int plain, ctrl, alt;
};
const Nav HOME = {71, 119, 151}, UP = {72, 141, 152}, PGUP = {73, 132, 153}, LEFT = {75, 115, 155},
          RIGHT = {77, 116, 157}, END = {79, 117, 159}, DOWN = {80, 145, 154}, PGDN = {81, 118, 161},
          INS = {82, 146, 162}, DEL = {83, 147, 163};

// F1..F12: plain, Shift, Ctrl, Alt.
int fkey(int n, int mods)
{
    static const int base[4][12] = {
        {59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 133, 134},
        {84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 135, 136},
        {94, 95, 96, 97, 98, 99, 100, 101, 102, 103, 137, 138},
        {104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 139, 140},
    };
    int row = (mods & 4) ? 2 : (mods & 2) ? 3 : (mods & 1) ? 1 : 0;
    return base[row][n - 1];
}

int nav(const Nav& k, int mods) { return (mods & 4) ? k.ctrl : (mods & 2) ? k.alt : k.plain; }

std::vector<int> numbers(const std::string& params)
{
    std::vector<int> v;
    int cur = -1;
    for (char c : params) {
        if (c >= '0' && c <= '9') {
            cur = (cur < 0 ? 0 : cur * 10) + (c - '0');
            if (cur > 9999) cur = 9999;
        } else if (c == ';') {
            v.push_back(cur < 0 ? 0 : cur);
            cur = -1;
        } else {
            return {}; // private or odd parameters
        }
    }
    if (cur >= 0 || !params.empty()) v.push_back(cur < 0 ? 0 : cur);
    return v;
}

// Length of a UTF-8 sequence from its first byte; 0 when it cannot start one.
int utf8_length(uint8_t c)
{
    if (c >= 0xC2 && c <= 0xDF) return 2;
    if (c >= 0xE0 && c <= 0xEF) return 3;
    if (c >= 0xF0 && c <= 0xF4) return 4;
    return 0;
}

} // namespace

void KeyDecoder::feed(const uint8_t* p, size_t n)
{
    raw_.append((const char*)p, n);
    decode(false);
}

void KeyDecoder::expire() { decode(true); }

// One CSI (ESC [) or SS3 (ESC O) sequence. False when it means no key.
bool KeyDecoder::csi(char intro, const std::string& params, char fin)
{
    std::vector<int> n = numbers(params);
    int mods = n.size() >= 2 && n[1] >= 1 ? n[1] - 1 : 0; // 1 Shift, 2 Alt, 4 Ctrl
    switch (fin) {
    case 'A': extended(nav(UP, mods)); return true;
    case 'B': extended(nav(DOWN, mods)); return true;
    case 'C': extended(nav(RIGHT, mods)); return true;
    case 'D': extended(nav(LEFT, mods)); return true;
    case 'H': extended(nav(HOME, mods)); return true;
    case 'F': extended(nav(END, mods)); return true;
    case 'E':
        if (intro == '[') {
            extended(76);
            return true;
        }
        return false; // keypad 5
    case 'P':
    case 'Q':
    case 'R':
    case 'S': extended(fkey(fin - 'P' + 1, mods)); return true;
    case 'M':
        if (intro == 'O') {
            out_.push_back(13);
            return true;
        } // keypad Enter
        return false;
    case 'Z': extended(15); return true; // Shift-Tab
    case '~': {
        if (intro != '[' || n.empty()) return false;
        switch (n[0]) {
        case 1:
        case 7: extended(nav(HOME, mods)); return true;
        case 2: extended(nav(INS, mods)); return true;
        case 3: extended(nav(DEL, mods)); return true;
        case 4:
        case 8: extended(nav(END, mods)); return true;
        case 5: extended(nav(PGUP, mods)); return true;
        case 6: extended(nav(PGDN, mods)); return true;
        case 11:
        case 12:
        case 13:
        case 14:
        case 15: extended(fkey(n[0] - 10, mods)); return true;
        case 17:
        case 18:
        case 19:
        case 20:
        case 21: extended(fkey(n[0] - 11, mods)); return true;
        case 23:
        case 24: extended(fkey(n[0] - 12, mods)); return true;
        default: return false;
        }
    }
    default: return false;
    }
}

void KeyDecoder::decode(bool final)
{
    const size_t len = raw_.size();
    size_t i = 0;
    while (i < len) {
        const uint8_t c = (uint8_t)raw_[i];
        if (c == 0x1B) {
            if (i + 1 >= len) {
                if (!final) break;
                out_.push_back(27); // a lone Esc
                ++i;
                continue;
            }
            const char intro = raw_[i + 1];
            if (intro != '[' && intro != 'O') {
                out_.push_back(27); // Esc, then the next byte on its own
                ++i;
                continue;
            }
            size_t j = i + 2;
            if (intro == '[' && j < len && raw_[j] == '[') {
                // Linux console F1..F5: ESC [ [ A..E
                if (j + 1 >= len) {
                    if (!final) break;
                    out_.push_back(27);
                    ++i;
                    continue;
                }
                char f = raw_[j + 1];
                if (f >= 'A' && f <= 'E') extended(fkey(f - 'A' + 1, 0));
                i = j + 2;
                continue;
            }
            while (j < len && (uint8_t)raw_[j] >= 0x20 && (uint8_t)raw_[j] <= 0x3F) ++j;
            if (j >= len) {
                if (!final) break;
                out_.push_back(27); // cut short: the Esc key, then the rest as typed
                ++i;
                continue;
            }
            const uint8_t fin = (uint8_t)raw_[j];
            if (fin >= 0x40 && fin <= 0x7E) csi(intro, raw_.substr(i + 2, j - i - 2), (char)fin);
            // a sequence that means no key is dropped whole
            i = j + 1;
            continue;
        }
        if (c == 3) {
            out_.push_back(KEYBREAK);
            ++i;
            continue;
        }
        if (c == 0) {
            extended(3);
            ++i;
            continue;
        } // Ctrl-@
        if (c == 0x7F) {
            out_.push_back(8);
            ++i;
            continue;
        } // Backspace
        if (c == 10) {
            out_.push_back(13);
            ++i;
            continue;
        } // Enter sent as LF
        if (c < 0x80) {
            out_.push_back(c);
            ++i;
            continue;
        }
        int n = utf8_length(c);
        if (n == 0) {
            ++i;
            continue;
        } // not a character: dropped
        if (i + (size_t)n > len) {
            if (!final) break;
            i = len; // cut short: dropped
            continue;
        }
        uint32_t u = c & (0xFF >> (n + 1));
        bool ok = true;
        for (int k = 1; k < n; ++k) {
            uint8_t b = (uint8_t)raw_[i + k];
            if ((b & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            u = (u << 6) | (b & 0x3F);
        }
        if (!ok) {
            ++i;
            continue;
        }
        int b = unicode_cp437(u);
        if (b >= 0) out_.push_back(b);
        i += (size_t)n;
    }
    raw_.erase(0, i);
}

} // namespace term
