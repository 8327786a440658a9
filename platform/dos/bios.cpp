// SPDX-License-Identifier: MIT
// The video BIOS, the Mode 9 frame buffer and the text console (int 10h),
// the keyboard (int 16h). The calls only dialogs make are in dialogio.cpp.
#include "platform/platform.h"
#include "platform/dos/bda.h"
#include "platform/dos/dosio.h"

namespace {
uint8_t attr = 0x07;  // bg << 4 | fg
uint8_t pending_scan; // second code of an extended key, 0 when none
} // namespace

namespace bios {

// BP is saved: some BIOSes lose it in the scroll functions.
uint16_t int10(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx)
{
    asm volatile("push %%ebp; int $0x10; pop %%ebp" : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx)::"cc", "memory");
    return dx;
}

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

} // namespace

namespace plat {

// ---- video BIOS -------------------------------------------------------------

void video_set_mode(uint8_t al) { int10(al, 0); }
uint8_t video_get_mode()
{
    uint16_t ax = 0x0F00, bx;
    asm volatile("push %%ebp; int $0x10; pop %%ebp" : "+a"(ax), "=b"(bx)::"cc");
    return (uint8_t)ax;
}

fbbyte* fb_map()
{
    asm volatile("movw %w0, %%fs" ::"r"((uint16_t)0xB800));
    return (fbbyte*)0;
}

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

// ---- keyboard (int 16h) -----------------------------------------------------

// The enhanced functions (10h, 11h: F11, F12 and the other keys of the
// enhanced keyboard) where the BIOS offers them (the BIOS data says so), the old
// ones (00h, 01h) otherwise.
// (A resident pop-up reads keys too: its own read of the byte, not peek_phys.)
static uint16_t keyfn()
{
    uint8_t flags;
    asm volatile("pushw %%es; pushw %1; popw %%es; movb %%es:%c2, %0; popw %%es"
                 : "=q"(flags)
                 : "i"(BDA_SEGMENT), "i"(BDA_KBD_FLAGS3));
    return (flags & BDA_KBD3_ENHANCED) ? 0x1000 : 0x0000;
}

bool key_waiting()
{
    for (;;) {
        dosrt_poll_break();
        if (pending_scan) return true;
        uint16_t ax = (uint16_t)(keyfn() | 0x0100);
        bool none;
        asm volatile("int $0x16" : "+a"(ax), "=@ccz"(none)::"cc");
        if (none) return false;
        if (ax) return true;
        // the 0 that Ctrl-Break leaves in the buffer: take it out
        ax = keyfn();
        asm volatile("int $0x16" : "+a"(ax)::"cc");
    }
}

uint8_t key_read()
{
    for (;;) {
        dosrt_poll_break();
        if (uint8_t s = pending_scan) {
            pending_scan = 0;
            return s;
        }
        uint16_t ax = keyfn();
        asm volatile("int $0x16" : "+a"(ax)::"cc");
        if (ax == 0) continue;
        uint8_t al = (uint8_t)ax, ah = (uint8_t)(ax >> 8);
        if (al == 0 || (al == 0xE0 && ah != 0)) {
            pending_scan = ah;
            dosrt_poll_break();
            return 0;
        }
        dosrt_poll_break();
        return al;
    }
}

} // namespace plat
