// SPDX-License-Identifier: MIT
// Small DOS and BIOS helpers shared by the platform files.
#pragma once
#include <stdint.h>

// Internal helpers take their arguments in registers (smaller calls).
#define DOSRT_INTERNAL __attribute__((noinline, regparm(3)))

// Acts on a pending Ctrl-Break (halt(255) while checking is on).
void dosrt_poll_break();

namespace dos {

// int 21h with AX, BX, CX and DS:DX; the result is AX, or minus AX when
// DOS sets the carry flag.
DOSRT_INTERNAL int32_t call(uint16_t ax, uint16_t bx, uint16_t cx, const void* dx);

inline int32_t write(uint16_t h, const void* p, uint16_t n) { return call(0x4000, h, n, p); }

inline uint8_t inb(uint16_t port)
{
    uint8_t v;
    asm volatile("inb %w1, %0" : "=a"(v) : "Nd"(port));
    return v;
}
inline void outb(uint16_t port, uint8_t v) { asm volatile("outb %0, %w1" ::"a"(v), "Nd"(port)); }

} // namespace dos

// The video BIOS as bios.cpp and dialogio.cpp use it.
namespace bios {
// int 10h with AX, BX, CX, DX; returns DX (cursor position for fn 03h).
DOSRT_INTERNAL uint16_t int10(uint16_t ax, uint16_t bx, uint16_t cx = 0, uint16_t dx = 0);
DOSRT_INTERNAL uint16_t get_cursor(); // DH row, DL column (0-based)
DOSRT_INTERNAL void set_cursor(uint8_t col, uint8_t row);
// COUNT cells of CH in the console's colours from the cursor on
DOSRT_INTERNAL void put_cells(uint8_t ch, uint16_t count);
} // namespace bios
