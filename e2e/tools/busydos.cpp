// SPDX-License-Identifier: MIT
// BUSYDOS.COM: makes DOS busy on purpose under a resident PIXOR, for the
// busy-path tests (e2e/test_resident.py). Not shipped.
//
//   BUSYDOS RUN OUT [In] [Cn] [Q] [Wn] [Hn] [Dn] [En] [K]
//       draws SHOW9's scene in Mode 9 and loops until Esc (or n ticks with
//       En; 60 s at most), watching every clock tick. At the first hot-key
//       stroke (Left Shift + Right Shift + T as the keyboard sends it):
//         In  InDOS (int 21h fn 34h) is held at 1 for n ticks
//         Cn  the critical-error flag (found as the resident kit finds it)
//             is held at 1 for n ticks
//         Q   while InDOS is held, the loop calls int 28h, as a DOS console
//             read does
//         Wn  the loop waits in a DOS console read (int 21h fn 08h) until a
//             key comes; n ticks after the stroke the clock handler puts Esc
//             into the BIOS key buffer, which ends the read and the run
//         Hn  the loop reads no key (int 16h) until n ticks after the stroke:
//             keys typed meanwhile wait in the BIOS key buffer
//       Dn  at the start, the loop calls int 13h function E7h (BUSYDOS SERVE
//           must be resident), which waits until the hot key and then n
//           ticks more
//       K   the BIOS's enhanced-keyboard bit (0040:0096 bit 4) is off while
//           the program runs
//       Back in text mode it writes into OUT:
//         HOT tick strokes          the first hot-key stroke's tick (-1: none)
//         DISK called returned      ticks of the int 13h wait (with Dn)
//         KEY tick AX               each key the loop read (int 16h fn 10h;
//                                   08xxh: xx read by int 21h fn 08h)
//         T tick flags hz           each tick: L the loop ran since the last
//                                   one, I InDOS held, C the flag held, D in the
//                                   int 13h wait, Q int 28h called (by the
//                                   loop or by DOS: int 28h is hooked), X the
//                                   screen's centre differs from the scene (the
//                                   cross-hair), S the speaker on, R in the
//                                   console read (W), and the speaker's tone
//         END ticks
//   BUSYDOS SERVE                 stays resident with the int 13h function E7h
//   BUSYDOS HOOK vv               stays resident with a hook of vector vv (hex)
//                                 that counts its calls and chains
//   BUSYDOS UNHOOK vv OUT         puts that hook's vector back, frees its memory,
//                                 writes "UNHOOKED vv calls" (or "NOHOOK vv")
#include "platform/platform.h"
#include "platform/dos/dosrt.h"
#include "show9/scene.h"

extern "C" {
void bd_int1c();
void bd_int09();
void bd_int13();
void bd_int28();
void bd_hook();
extern uint32_t bd_old1c, bd_old09, bd_old13, bd_old28, bd_hookold, bd_indos, bd_crit, bd_centre;
extern uint32_t bd_rec[];
extern volatile uint16_t bd_ticks, bd_loops, bd_hot, bd_hotcount, bd_indos_ticks, bd_crit_ticks, bd_hookcalls,
    bd_wait_ticks;
extern volatile uint8_t bd_state, bd_watch, bd_hotflag, bd_indos_held, bd_crit_held, bd_hookvec;
extern char bd_signature[8];
}

namespace {

enum { MAXTICKS = 1200, F_DISK = 0x08, F_READ = 0x80, CENTRE = 4078 };

const char* tail;
int taillen, at;
char word[80];

bool nextword()
{
    int n = 0;
    while (at < taillen && (uint8_t)tail[at] <= ' ') ++at;
    while (at < taillen && (uint8_t)tail[at] > ' ' && n < 79) {
        char c = tail[at++];
        if (c >= 'a' && c <= 'z') c = (char)(c - 32);
        word[n++] = c;
    }
    word[n] = 0;
    return n > 0;
}

bool is(const char* a, const char* b)
{
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}

uint16_t number(const char* s, int base = 10)
{
    uint16_t v = 0;
    for (;; ++s) {
        int d;
        if (*s >= '0' && *s <= '9')
            d = *s - '0';
        else if (base == 16 && *s >= 'A' && *s <= 'F')
            d = *s - 'A' + 10;
        else
            break;
        v = (uint16_t)(v * base + d);
    }
    return v;
}

uint16_t segout;

uint32_t getvector(uint8_t n)
{
    uint16_t bx;
    asm volatile("pushw %%es; int $0x21; mov %%es, %%cs:%1; popw %%es"
                 : "=b"(bx), "=m"(segout)
                 : "a"((uint16_t)(0x3500 | n))
                 : "cc");
    return ((uint32_t)segout << 16) | bx;
}

// A vector pointing into this program (DS = CS) or anywhere.
void setvector(uint8_t n, uint32_t v)
{
    asm volatile("pushw %%ds; mov %w2, %%ds; int $0x21; popw %%ds" ::"a"((uint16_t)(0x2500 | n)), "d"((uint16_t)v),
                 "r"((uint16_t)(v >> 16))
                 : "cc");
}

void sethandler(uint8_t n, void (*h)()) { setvector(n, ((uint32_t)dosrt_psp << 16) | (uint16_t)(uintptr_t)h); }

uint8_t farpeek(uint16_t seg, uint16_t off)
{
    uint8_t v;
    asm volatile("pushw %%es; mov %w1, %%es; movb %%es:(%2), %0; popw %%es" : "=q"(v) : "r"(seg), "r"((uint32_t)off));
    return v;
}

uint16_t farpeekw(uint16_t seg, uint16_t off)
{
    return (uint16_t)(farpeek(seg, off) | (farpeek(seg, (uint16_t)(off + 1)) << 8));
}

void farpoke(uint16_t seg, uint16_t off, uint8_t v)
{
    asm volatile("pushw %%es; mov %w0, %%es; movb %2, %%es:(%1); popw %%es" ::"r"(seg), "r"((uint32_t)off), "q"(v)
                 : "memory");
}

// InDOS, and the critical-error flag as the resident kit finds it: the
// first byte of DOS's swappable data area when InDOS follows it, else the
// byte before InDOS.
void findflags()
{
    uint16_t bx;
    asm volatile("pushw %%es; int $0x21; mov %%es, %%cs:%1; popw %%es"
                 : "=b"(bx), "=m"(segout)
                 : "a"((uint16_t)0x3400)
                 : "cc");
    bd_indos = ((uint32_t)segout << 16) | bx;
    uint16_t ax = 0x5D06, si = 0;
    bool cf;
    asm volatile("pushw %%ds; push %%ebp; int $0x21; mov %%ds, %%cs:%1; pop %%ebp; popw %%ds"
                 : "+a"(ax), "=m"(segout), "+S"(si), "=@ccc"(cf)::"bx", "cx", "dx", "di", "memory");
    const uint32_t sda = (uint32_t)segout * 16 + si;
    const uint32_t indos = (bd_indos >> 16) * 16 + (uint16_t)bd_indos;
    if (!cf && sda + 1 == indos)
        bd_crit = ((uint32_t)segout << 16) | si;
    else
        bd_crit = bd_indos - 1;
}

[[noreturn]] void stayresident()
{
    uint16_t env; // the PSP's environment segment (DS:002Ch)
    asm volatile("movw 0x2c, %0" : "=r"(env));
    if (env) {
        asm volatile("pushw %%es; mov %w1, %%es; int $0x21; popw %%es" ::"a"((uint16_t)0x4900), "r"(env) : "cc");
        asm volatile("movw $0, 0x2c" ::: "memory");
    }
    dosrt_restore_vectors();
    asm volatile("int $0x21" ::"a"((uint16_t)0x3100), "d"(plat::program_paragraphs()));
    __builtin_unreachable();
}

// ---- output ------------------------------------------------------------------
char out[64];
int outn;
int16_t outh;

void put(const char* s)
{
    while (*s) out[outn++] = *s++;
}
void putnum(int32_t v)
{
    if (v < 0) {
        out[outn++] = '-';
        v = -v;
    }
    char d[10];
    int n = 0;
    do {
        d[n++] = (char)('0' + v % 10);
        v /= 10;
    } while (v);
    while (n) out[outn++] = d[--n];
}
void puthex(uint16_t v, int digits)
{
    for (int i = digits - 1; i >= 0; --i) out[outn++] = "0123456789ABCDEF"[(v >> (4 * i)) & 15];
}
void endline()
{
    out[outn++] = '\r';
    out[outn++] = '\n';
    plat::f_write(outh, out, (uint16_t)outn);
    outn = 0;
}

// ---- RUN -------------------------------------------------------------------------
struct KEYREC {
    uint16_t tick, ax;
};
KEYREC keys[64];
int nkeys;

bool keywaiting()
{
    uint16_t ax = 0x1100;
    bool none;
    asm volatile("int $0x16" : "+a"(ax), "=@ccz"(none)::"cc");
    return !none;
}

uint16_t readkey()
{
    uint16_t ax = 0x1000;
    asm volatile("int $0x16" : "+a"(ax)::"cc");
    return ax;
}

void run()
{
    if (!nextword()) plat::halt(1);
    outh = plat::f_create(word);
    if (outh < 0) plat::halt(2);
    uint16_t endafter = MAXTICKS - 2, disk = 0, hold = 0;
    bool idle = false, nokbd = false, diskcall = false, consoleread = false;
    while (nextword()) {
        const uint16_t n = number(word + 1);
        switch (word[0]) {
        case 'I': bd_indos_ticks = n; break;
        case 'C': bd_crit_ticks = n; break;
        case 'Q': idle = true; break;
        case 'W':
            consoleread = true;
            bd_wait_ticks = n;
            break;
        case 'H': hold = n; break;
        case 'D':
            diskcall = true;
            disk = n;
            break;
        case 'E':
            if (n && n < endafter) endafter = n;
            break;
        case 'K': nokbd = true; break;
        }
    }
    findflags();
    const uint8_t kbd = farpeek(0x40, 0x96);
    if (nokbd) farpoke(0x40, 0x96, (uint8_t)(kbd & ~0x10));

    plat::video_set_mode(9);
    DRAWSCENE();
    bd_centre = (uint32_t)farpeekw(0xB800, CENTRE) | ((uint32_t)farpeekw(0xB800, CENTRE + 2) << 16);
    bd_watch = 1;
    bd_old1c = getvector(0x1C);
    bd_old09 = getvector(0x09);
    bd_old28 = getvector(0x28);
    sethandler(0x1C, bd_int1c);
    sethandler(0x09, bd_int09);
    sethandler(0x28, bd_int28);

    uint16_t called = 0, returned = 0;
    for (;;) {
        bd_loops = (uint16_t)(bd_loops + 1);
        if (diskcall) {
            diskcall = false;
            called = (uint16_t)(bd_ticks | 0x8000);
            bd_state = (uint8_t)(bd_state | F_DISK);
            uint16_t ax = 0xE700;
            asm volatile("push %%ebp; int $0x13; pop %%ebp"
                         : "+a"(ax)
                         : "b"((uint16_t)(uintptr_t)&bd_hotflag), "c"(disk)
                         : "dx", "si", "di", "cc", "memory");
            bd_state = (uint8_t)(bd_state & ~F_DISK);
            returned = bd_ticks;
        }
        if (idle && bd_indos_held)
            asm volatile("push %%ebp; int $0x28; pop %%ebp" ::: "ax", "bx", "cx", "dx", "si", "di", "cc", "memory");
        if (consoleread && bd_hotflag) {
            consoleread = false;
            uint16_t ax = 0x0800;
            bd_state = (uint8_t)(bd_state | F_READ);
            asm volatile("push %%ebp; int $0x21; pop %%ebp" : "+a"(ax)::"bx", "cx", "dx", "si", "di", "cc", "memory");
            bd_state = (uint8_t)(bd_state & ~F_READ);
            if (nkeys < 64) keys[nkeys++] = KEYREC{bd_ticks, (uint16_t)(0x0800 | (ax & 0xFF))};
            if ((ax & 0xFF) == 27) break;
        }
        const bool held = hold && (bd_hot == 0xFFFF || bd_ticks < (uint16_t)(bd_hot + hold));
        if (!held && keywaiting()) {
            const uint16_t ax = readkey();
            if (nkeys < 64) keys[nkeys++] = KEYREC{bd_ticks, ax};
            if ((ax & 0xFF) == 27) break;
        }
        if (bd_ticks >= endafter) break;
    }

    // Everything as it was: the states released, the vectors back, text mode.
    asm volatile("cli");
    if (bd_indos_held) farpoke((uint16_t)(bd_indos >> 16), (uint16_t)bd_indos, 0);
    if (bd_crit_held) farpoke((uint16_t)(bd_crit >> 16), (uint16_t)bd_crit, 0);
    bd_indos_held = bd_crit_held = 0;
    setvector(0x1C, bd_old1c);
    setvector(0x09, bd_old09);
    setvector(0x28, bd_old28);
    asm volatile("sti");
    farpoke(0x40, 0x96, kbd);
    plat::video_set_mode(3);

    put("HOT ");
    putnum(bd_hot == 0xFFFF ? -1 : (int32_t)bd_hot);
    put(" ");
    putnum(bd_hotcount);
    endline();
    if (called || returned) {
        put("DISK ");
        putnum(called & 0x7FFF);
        put(" ");
        putnum(returned);
        endline();
    }
    for (int i = 0; i < nkeys; ++i) {
        put("KEY ");
        putnum(keys[i].tick);
        put(" ");
        puthex(keys[i].ax, 4);
        endline();
    }
    const uint16_t ticks = bd_ticks;
    for (uint16_t t = 0; t < ticks; ++t) {
        const uint32_t r = bd_rec[t];
        const uint8_t f = (uint8_t)r;
        const uint16_t count = (uint16_t)(r >> 16);
        put("T ");
        putnum(t);
        put(" ");
        const char* letters = "LICDQXSR";
        for (int b = 0; b < 8; ++b) out[outn++] = (f >> b) & 1 ? letters[b] : '-';
        put(" ");
        putnum(count ? (int32_t)((1193182L + count / 2) / count) : 0);
        endline();
    }
    put("END ");
    putnum(ticks);
    endline();
    plat::f_close(outh);
}

// ---- the resident parts --------------------------------------------------------------
void serve()
{
    bd_old13 = getvector(0x13);
    sethandler(0x13, bd_int13);
    stayresident();
}

void hook()
{
    if (!nextword()) plat::halt(1);
    bd_hookvec = (uint8_t)number(word, 16);
    bd_hookold = getvector(bd_hookvec);
    sethandler(bd_hookvec, bd_hook);
    stayresident();
}

void unhook()
{
    if (!nextword()) plat::halt(1);
    const uint8_t v = (uint8_t)number(word, 16);
    if (!nextword()) plat::halt(1);
    outh = plat::f_create(word);
    if (outh < 0) plat::halt(2);
    const uint32_t now = getvector(v);
    const uint16_t seg = (uint16_t)(now >> 16);
    bool ours = (uint16_t)now == (uint16_t)(uintptr_t)bd_hook && farpeek(seg, (uint16_t)(uintptr_t)&bd_hookvec) == v;
    for (int i = 0; i < 8 && ours; ++i)
        ours = farpeek(seg, (uint16_t)((uintptr_t)bd_signature + i)) == (uint8_t)bd_signature[i];
    if (ours) {
        const uint16_t o = (uint16_t)(uintptr_t)&bd_hookold;
        setvector(v, ((uint32_t)farpeekw(seg, (uint16_t)(o + 2)) << 16) | farpeekw(seg, o));
        const uint16_t calls = farpeekw(seg, (uint16_t)(uintptr_t)&bd_hookcalls);
        asm volatile("pushw %%es; mov %w1, %%es; int $0x21; popw %%es" ::"a"((uint16_t)0x4900), "r"(seg) : "cc");
        put("UNHOOKED ");
        puthex(v, 2);
        put(" ");
        putnum(calls);
    } else {
        put("NOHOOK ");
        puthex(v, 2);
    }
    endline();
    plat::f_close(outh);
}

} // namespace

void program_main()
{
    tail = plat::command_tail(&taillen);
    at = 0;
    if (!nextword()) plat::halt(1);
    if (is(word, "RUN"))
        run();
    else if (is(word, "SERVE"))
        serve();
    else if (is(word, "HOOK"))
        hook();
    else if (is(word, "UNHOOK"))
        unhook();
    else
        plat::halt(1);
}
