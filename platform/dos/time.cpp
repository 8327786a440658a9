// SPDX-License-Identifier: MIT
// PC speaker (PIT channel 2, port 61h) and timing.
#include "platform/platform.h"
#include "platform/dos/dosio.h"

using dos::inb;
using dos::outb;

namespace {

// PIT channel 2 count, latched
uint16_t pit2()
{
    uint16_t v;
    asm volatile("pushf; cli; movb $0x80, %%al; outb %%al, $0x43; inb $0x42, %%al; movb %%al, %%ah;"
                 "inb $0x42, %%al; xchgb %%al, %%ah; popf"
                 : "=a"(v)::"cc");
    return v;
}

uint16_t tone; // channel 2's divisor, as sound() set it

} // namespace

namespace plat {

void sound(uint16_t hz)
{
    if (hz == 0) {
        nosound();
        return;
    }
    if (hz < 19) hz = 19; // the divisor has 16 bits
    uint16_t div = (uint16_t)(1193182UL / hz);
    tone = div;
    outb(0x43, 0xB6);
    outb(0x42, (uint8_t)div);
    outb(0x42, (uint8_t)(div >> 8));
    outb(0x61, inb(0x61) | 3);
}

void nosound() { outb(0x61, inb(0x61) & 0xFC); }

// Timed by channel 2, not by channel 0, whose rate a program may have
// changed: in mode 3 channel 2 counts its divisor down by two, each half
// wave; while a tone sounds that is the tone's, in silence channel 2 runs
// from 65,536 with the speaker off, and its gate is put back as found.
void delay_ms(uint16_t ms)
{
    uint32_t need = (uint32_t)ms * 2386u; // counts: 2 x 1193.182 per ms
    const uint8_t port = inb(0x61);
    uint16_t wrap = tone;
    if ((port & 3) != 3) {
        wrap = 0; // 65,536
        outb(0x43, 0xB6);
        outb(0x42, 0);
        outb(0x42, 0);
        outb(0x61, (uint8_t)((port & 0xFC) | 1));
    }
    uint16_t last = pit2();
    while (need != 0) {
        const uint16_t now = pit2();
        uint16_t d = (uint16_t)(last - now);
        if (now > last) d = (uint16_t)(d + wrap);
        need = d < need ? need - d : 0;
        last = now;
    }
    outb(0x61, port);
}

} // namespace plat
