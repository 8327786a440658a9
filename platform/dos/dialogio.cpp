// SPDX-License-Identifier: MIT
// The text console (int 10h): output, the cursor's shape and position,
// line input with echo and editing; and reading physical memory (the
// machine test). PIXOR's resident copy needs none of them (pixor.ld): it
// writes nothing on the screen.
#include "platform/platform.h"
#include "platform/dos/dosio.h"

namespace {
uint8_t attr = 0x07; // bg << 4 | fg
} // namespace

namespace bios {

uint16_t get_cursor() { return int10(0x0300, 0); }
void set_cursor(uint8_t col, uint8_t row) { int10(0x0200, 0, 0, (uint16_t)(row << 8 | col)); }
void put_cells(uint8_t ch, uint16_t count) { int10((uint16_t)(0x0900 | ch), attr, count); }

} // namespace bios

using namespace bios;

namespace {

void scroll_up() { int10(0x0601, (uint16_t)(attr << 8), 0, 0x184F); }

// to column col, row row (0-based), scrolling when row passes the bottom
DOSRT_INTERNAL void move_to(uint8_t col, uint8_t row)
{
    if (col >= 80) {
        col = 0;
        ++row;
    }
    if (row >= 25) {
        scroll_up();
        row = 24;
    }
    set_cursor(col, row);
}

// one echoed character back: cursor back (over a row end too), blank it
void rub_out()
{
    uint16_t pos = get_cursor();
    uint8_t col = (uint8_t)pos, row = (uint8_t)(pos >> 8);
    if (col)
        --col;
    else if (row) {
        col = 79;
        --row;
    }
    set_cursor(col, row);
    put_cells(' ', 1);
}

} // namespace

namespace plat {

// ---- text console -----------------------------------------------------------

void con_clear()
{
    dosrt_poll_break();
    int10(0x0600, (uint16_t)(attr << 8), 0, 0x184F);
    set_cursor(0, 0);
}

void con_color(uint8_t fg) { attr = (uint8_t)((attr & 0xF0) | (fg & 0x0F)); }
void con_background(uint8_t bg) { attr = (uint8_t)((attr & 0x8F) | ((bg & 7) << 4)); }

void con_put(char c)
{
    dosrt_poll_break();
    uint16_t pos = get_cursor();
    uint8_t col = (uint8_t)pos, row = (uint8_t)(pos >> 8);
    switch ((uint8_t)c) {
    case '\r': col = 0; break;
    case '\n': ++row; break;
    case '\b':
        if (col) --col;
        break;
    case 7: int10(0x0E07, 0); return;
    default:
        put_cells((uint8_t)c, 1);
        ++col;
        break;
    }
    move_to(col, row);
}

void con_glyph(char c)
{
    dosrt_poll_break();
    uint16_t pos = get_cursor();
    put_cells((uint8_t)c, 1);
    move_to((uint8_t)((uint8_t)pos + 1), (uint8_t)(pos >> 8));
}

void con_write(const char* s, int n)
{
    for (int i = 0; i < n; ++i) con_put(s[i]);
}

void con_newline()
{
    dosrt_poll_break();
    move_to(0, (uint8_t)((get_cursor() >> 8) + 1));
}

void con_clr_eol()
{
    dosrt_poll_break();
    put_cells(' ', (uint16_t)(80 - (get_cursor() & 0xFF)));
}

uint8_t peek_phys(uint32_t addr)
{
    uint8_t v;
    asm volatile("movw %w1, %%gs; movb %%gs:(%2), %0" : "=q"(v) : "r"((uint16_t)(addr >> 4)), "r"(addr & 15));
    return v;
}

void cursor_shape(uint8_t start, int end)
{
    uint8_t e = (uint8_t)end;
    if (end < 0) { // keep the end line: fn 03h gives it in CL
        uint16_t ax = 0x0300, bx = 0, cx, dx;
        asm volatile("push %%ebp; int $0x10; pop %%ebp" : "+a"(ax), "+b"(bx), "=c"(cx), "=d"(dx)::"cc");
        e = (uint8_t)cx;
    }
    int10(0x0100, 0, (uint16_t)(start << 8 | e));
}

void con_goto(int col, int row)
{
    if (col < 1 || col > 80 || row < 1 || row > 25) return;
    set_cursor((uint8_t)(col - 1), (uint8_t)(row - 1));
}

int con_col() { return (get_cursor() & 0xFF) + 1; }
int con_row() { return (get_cursor() >> 8) + 1; }

void con_write(const char* s)
{
    while (*s) con_put(*s++);
}

int con_read_line(char* buf, int max, void (*refused)(), bool esc_ends)
{
    if (max > 126) max = 126;
    int n = 0;
    for (;;) {
        uint8_t c = key_read();
        if (c == 0) {
            key_read();
            continue;
        } // extended key: not part of a line
        if (c == '\r') {
            con_newline();
            return n;
        }
        if (c == '\b') {
            if (n) {
                --n;
                rub_out();
            }
        } else if (c == 27 || c == 3) {
            if (esc_ends) return -1;
            while (c == 27 && n) {
                --n;
                rub_out();
            }
        } else if (c >= ' ' && c != 127) {
            if (n < max) {
                buf[n++] = (char)c;
                con_put((char)c);
            } else if (refused) {
                refused();
            }
        }
    }
}

} // namespace plat
