// SPDX-License-Identifier: MIT
// The video BIOS and the Mode 9 frame buffer (int 10h), the keyboard
// (int 16h): what PIXOR's resident copy uses. The text console is in
// dialogio.cpp.
#include "platform/platform.h"
#include "platform/dos/bda.h"
#include "platform/dos/dosio.h"

namespace {
uint8_t pending_scan; // second code of an extended key, 0 when none
} // namespace

namespace bios {

// BP is saved: some BIOSes lose it in the scroll functions.
uint16_t int10(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx)
{
    asm volatile("push %%ebp; int $0x10; pop %%ebp" : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx)::"cc", "memory");
    return dx;
}

} // namespace bios

using namespace bios;

namespace plat {

// ---- video BIOS -------------------------------------------------------------

void video_set_mode(uint8_t al) { int10(al, 0); }
uint8_t video_get_mode()
{
    uint16_t ax = 0x0F00, bx;
    asm volatile("push %%ebp; int $0x10; pop %%ebp" : "+a"(ax), "=b"(bx)::"cc");
    return (uint8_t)ax;
}

// The CPU page at B800h. Weak: the resident kit has its own (tsr_isr.S).
__attribute__((weak)) fbbyte* fb_map()
{
    asm volatile("movw %w0, %%fs" ::"r"((uint16_t)0xB800));
    return (fbbyte*)0;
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
