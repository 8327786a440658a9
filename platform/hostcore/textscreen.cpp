// SPDX-License-Identifier: MIT
// The text screen model, and the console calls of platform.h on it.
#include "platform/hostcore/textscreen.h"
#include "platform/platform.h"
#include "platform/hostcore/backend.h"

#include <cstring>

namespace textscreen {

void Screen::reset()
{
    fg = 7;
    bg = 0;
    blank(7, 0);
    col = 1;
    row = 1;
    curstart = 6;
    curend = 7;
    scrolls_ = 0;
}

void Screen::blank(uint8_t f, uint8_t b)
{
    for (auto& r : cells)
        for (auto& c : r) c = Cell{' ', f, b};
}

void Screen::clear()
{
    blank(fg, bg);
    col = 1;
    row = 1;
}

void Screen::go(int c, int r)
{
    if (c < 1 || c > COLS || r < 1 || r > ROWS) return;
    col = c;
    row = r;
}

void Screen::line_feed()
{
    if (row < ROWS) {
        ++row;
        return;
    }
    std::memmove(&cells[0][0], &cells[1][0], sizeof(Cell) * COLS * (ROWS - 1));
    for (auto& c : cells[ROWS - 1]) c = Cell{' ', fg, bg};
    ++scrolls_;
}

void Screen::put(uint8_t c)
{
    switch (c) {
    case 13: col = 1; return;
    case 10: line_feed(); return;
    case 8:
        if (col > 1) --col;
        return;
    case 7:
        if (hooks_.bell) hooks_.bell();
        return;
    default: break;
    }
    glyph(c);
}

void Screen::glyph(uint8_t c)
{
    cells[row - 1][col - 1] = Cell{c, fg, bg};
    if (++col > COLS) {
        col = 1;
        line_feed();
    }
}

void Screen::newline()
{
    col = 1;
    line_feed();
}

void Screen::clr_eol()
{
    for (int c = col; c <= COLS; ++c) cells[row - 1][c - 1] = Cell{' ', fg, bg};
}

int Screen::read_line(char* buf, int max, void (*refused)(), bool esc_ends)
{
    if (max > LINEMAX) max = LINEMAX;
    // Where each character was echoed, so that Backspace finds it again
    // after the screen scrolled.
    struct Pos {
        int col, row;
        unsigned long scrolls;
    };
    Pos at[LINEMAX];
    int n = 0;
    auto rub_out = [&] {
        --n;
        Pos p = at[n];
        int r = p.row - (int)(scrolls_ - p.scrolls);
        if (r < 1) {
            col = 1;
            row = 1;
            return;
        }
        cells[r - 1][p.col - 1] = Cell{' ', fg, bg};
        col = p.col;
        row = r;
    };
    for (;;) {
        int k = hooks_.next_key();
        if (k == 13) break;
        if (esc_ends && (k == 27 || k == 3)) return -1;
        if (k == 0) { // an extended key is not text: drop both codes
            hooks_.next_key();
            continue;
        }
        if (k == 8) {
            if (n > 0) rub_out();
        } else if (k == 27) {
            while (n > 0) rub_out();
        } else if ((k >= 32 && k <= 126) || k >= 128) {
            if (n < max) {
                at[n] = Pos{col, row, scrolls_};
                buf[n++] = (char)k;
                put((uint8_t)k);
            } else if (refused) {
                refused();
            }
        }
    }
    newline();
    return n;
}

bool text_mode(uint8_t mode) { return mode <= 3 || mode == 7; }

void set_video_mode(uint8_t al, uint8_t& mode, Screen& s, uint8_t* fb)
{
    mode = al & 0x7F;
    bool keep = (al & 0x80) != 0;
    if (text_mode(mode)) {
        if (!keep) s.blank(7, 0);
        s.col = 1;
        s.row = 1;
    } else if (!keep) {
        std::memset(fb, 0, FBSIZE);
    }
    s.curstart = 6;
    s.curend = 7; // the BIOS's underline cursor
}

} // namespace textscreen

// =============================================================================
namespace plat {

using textscreen::console;

static void output_check() { console().hooks().check_break(); }

void cursor_shape(uint8_t start, int end)
{
    textscreen::Screen& s = console();
    s.curstart = start;
    if (end >= 0) s.curend = (uint8_t)end;
}

void con_clear()
{
    output_check();
    console().clear();
}

void con_goto(int col, int row) { console().go(col, row); }
int con_col() { return console().col; }
int con_row() { return console().row; }
void con_color(uint8_t fg) { console().fg = fg & 15; }
void con_background(uint8_t bg) { console().bg = bg & 7; }

void con_put(char c)
{
    output_check();
    console().put((uint8_t)c);
}

void con_glyph(char c)
{
    output_check();
    console().glyph((uint8_t)c);
}

void con_write(const char* s)
{
    output_check();
    textscreen::Screen& t = console();
    while (*s) t.put((uint8_t)*s++);
}

void con_write(const char* s, int n)
{
    output_check();
    textscreen::Screen& t = console();
    for (int i = 0; i < n; ++i) t.put((uint8_t)s[i]);
}

void con_newline()
{
    output_check();
    console().newline();
}

void con_clr_eol() { console().clr_eol(); }

int con_read_line(char* buf, int max, void (*refused)(), bool esc_ends)
{
    output_check();
    return console().read_line(buf, max, refused, esc_ends);
}

} // namespace plat
