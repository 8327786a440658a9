// SPDX-License-Identifier: MIT
// The console calls that only dialogs make: the cursor's shape and
// position, C strings, line input with echo and editing; and reading
// physical memory (the machine test). PIXOR's resident copy needs none of
// them (pixor.ld).
#include "platform/platform.h"
#include "platform/dos/dosio.h"

using namespace bios;

namespace {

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
