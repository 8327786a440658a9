// SPDX-License-Identifier: MIT
// PC speaker (PIT channel 2, port 61h) and timing.
#include "platform/platform.h"
#include "platform/dos/dosio.h"

using dos::inb;
using dos::outb;

namespace {

// PIT channel 0 count, latched
uint16_t pit0()
{
    uint16_t v;
    asm volatile("pushf; cli; movb $0, %%al; outb %%al, $0x43; inb $0x40, %%al; movb %%al, %%ah;"
                 "inb $0x40, %%al; xchgb %%al, %%ah; popf"
                 : "=a"(v)::"cc");
    return v;
}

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
    outb(0x43, 0xB6);
    outb(0x42, (uint8_t)div);
    outb(0x42, (uint8_t)(div >> 8));
    outb(0x61, inb(0x61) | 3);
}

void nosound() { outb(0x61, inb(0x61) & 0xFC); }

void delay_ms(uint16_t ms)
{
    // PIT input clocks: 1193.182 per ms
    uint32_t need = (uint32_t)ms * 1193u + (uint32_t)ms * 182u / 1000u;
    uint32_t done = 0;
    uint16_t last = pit0();
    uint8_t shift = 1; // the BIOS runs channel 0 in mode 3: counts by two
    while (done < need) {
        uint16_t now = pit0();
        if (now & 1) shift = 0; // an odd count: mode 2, counting by one
        done += (uint16_t)(last - now) >> shift;
        last = now;
    }
}

} // namespace plat
