// SPDX-License-Identifier: MIT
// PICBENCH.COM: the picture routines of the DOS build timed in the emulated
// machine's own time. PIT channel 0 runs in mode 2 with its full count
// (65536, the BIOS tick rate unchanged); a time is the BIOS tick count and
// the counts elapsed in the current tick. Each case runs REPEAT times in a
// row; PICBENCH.TXT gets one line per case: its key, the picture bytes it
// moves per run and the PIT counts of all runs.
#include "common/decimal.h"
#include "common/tgraph50.h"
#include "platform/platform.h"

namespace {

enum { REPEAT = 16 };

uint8_t PICTURE[PICTUREBYTES];

inline void outb(uint16_t port, uint8_t v) { asm volatile("outb %0, %w1" ::"a"(v), "Nd"(port)); }
inline uint8_t inb(uint16_t port)
{
    uint8_t v;
    asm volatile("inb %w1, %0" : "=a"(v) : "Nd"(port));
    return v;
}

uint16_t ticks()
{
    uint16_t t;
    asm volatile("movw %w1, %%gs; movw %%gs:0x6c, %0" : "=r"(t) : "r"((uint16_t)0x40) : "memory");
    return t;
}

// Ticks in the high word, counts since the tick in the low word. A tick
// between the two reads of the tick count makes it read again.
uint32_t now()
{
    for (;;) {
        uint16_t t1 = ticks();
        outb(0x43, 0x00); // latch channel 0
        uint8_t lo = inb(0x40);
        uint8_t hi = inb(0x40);
        uint16_t t2 = ticks();
        if (t1 == t2) return (uint32_t)t1 << 16 | (uint16_t)(0 - (lo | hi << 8));
    }
}

void pitmode(uint8_t control)
{
    asm volatile("cli");
    outb(0x43, control);
    outb(0x40, 0);
    outb(0x40, 0);
    asm volatile("sti");
}

// The yardstick: 32000 bytes from B800:0000 by one rep movsw.
void repmovsw()
{
    uint16_t si = 0, di = (uint16_t)(uintptr_t)(PICTURE + 4), cx = 16000;
    asm volatile("pushw %%ds; movw %w3, %%ds; rep movsw; popw %%ds"
                 : "+S"(si), "+D"(di), "+c"(cx)
                 : "r"((uint16_t)0xB800)
                 : "memory");
}

// The floor of a routine that moves whole rows: 200 rows of fs: rep movsw
// of 80 words, reaching each row by the bank step.
void rowmovsw()
{
    plat::fb_map();
    uint16_t o = 0, di = (uint16_t)(uintptr_t)(PICTURE + 4);
    for (int row = 0; row < 200; ++row) {
        uint16_t si = o, cx = 80;
        asm volatile("rep movsw %%fs:(%%si), %%es:(%%di)" : "+S"(si), "+D"(di), "+c"(cx)::"memory");
        o = (uint16_t)(o + 0x2000);
        if (o >= 0x8000) o = (uint16_t)(o - 0x7F60);
    }
}

struct CASE {
    const char* KEY;
    int16_t X1, X2; // columns of the picture; rows 0..199
    char WHAT;      // m rep movsw, r rows, g GETPIC, p PUTPIC replace, x PUTPIC XOR
};

const CASE CASES[] = {
    {"movsw", 0, 319, 'm'},   {"rows", 0, 319, 'r'},     {"get", 0, 319, 'g'},      {"get_even", 2, 316, 'g'},
    {"get_odd", 1, 318, 'g'}, {"put", 0, 319, 'p'},      {"put_even", 2, 316, 'p'}, {"put_odd", 1, 318, 'p'},
    {"xor", 0, 319, 'x'},     {"xor_even", 2, 316, 'x'}, {"xor_odd", 1, 318, 'x'},
};

char LINE[64];
int LEN;

void add(const char* s)
{
    while (*s) LINE[LEN++] = *s++;
}

void addnumber(int32_t v) { LEN += DECIMAL(v, LINE + LEN); }

} // namespace

void program_main()
{
    SETCRTMODE(9, true);
    plat::fbbyte* fb = plat::fb_map();
    uint16_t x = 12345;
    for (uint16_t i = 0; i < 0x8000; ++i) {
        x = (uint16_t)(x * 25173u + 13849u);
        fb[i] = (uint8_t)(x >> 8);
    }
    pitmode(0x34); // channel 0, low and high byte, mode 2

    int16_t h = plat::f_create("PICBENCH.TXT");
    for (const CASE& c : CASES) {
        // the picture PUTPIC draws (and GETPIC's first result)
        GETPIC(PICTURE, c.X1, 0, c.X2, 199);
        const uint32_t t0 = now();
        for (int r = 0; r < REPEAT; ++r) {
            switch (c.WHAT) {
            case 'm': repmovsw(); break;
            case 'r': rowmovsw(); break;
            case 'g': GETPIC(PICTURE, c.X1, 0, c.X2, 199); break;
            case 'p': PUTPICREPLACE(PICTURE, c.X1, 0); break;
            default: PUTPICXOR(PICTURE, c.X1, 0); break;
            }
        }
        const uint32_t t1 = now();
        LEN = 0;
        add(c.KEY);
        add(" ");
        addnumber((int32_t)(CLIPSIZE(c.X1, 0, c.X2, 199) - 4));
        add(" ");
        addnumber(REPEAT);
        add(" ");
        addnumber((int32_t)(t1 - t0));
        add("\r\n");
        if (h >= 0) plat::f_write(h, LINE, (uint16_t)LEN);
    }
    if (h >= 0) plat::f_close(h);

    pitmode(0x36); // back to the BIOS's mode 3
    SETCRTMODE(3, true);
}
