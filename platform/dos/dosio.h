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

inline uint8_t inb(uint16_t port) {
    uint8_t v;
    asm volatile("inb %w1, %0" : "=a"(v) : "Nd"(port));
    return v;
}
inline void outb(uint16_t port, uint8_t v) { asm volatile("outb %0, %w1" :: "a"(v), "Nd"(port)); }

} // namespace dos
