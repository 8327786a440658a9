// SPDX-License-Identifier: MIT
// PIXPROBE.COM, a helper of PIXOR's DOSBox test and resident-size figure.
//
//   PIXPROBE FREE NAME           the largest free memory block, in paragraphs,
//                                as decimal text into the file NAME
//   PIXPROBE SEG NAME            the segment of the resident PIXOR copy (the
//                                one answering to PIXORZUL on int 2Fh), 0
//                                when none answers
//   PIXPROBE DUMP NAME SEG OFF LEN   LEN bytes from SEG:OFF (decimal; SEG 0:
//                                the resident copy's segment) into NAME
//   PIXPROBE SCREEN NAME         the characters of the 80 x 25 text screen
//                                (B800:0000), one line of text per row
//   PIXPROBE CURSOR NAME         the video mode and the cursor's start and end
//                                lines (BIOS data 0040:0049, 0040:0061, 0040:0060)
//   PIXPROBE TRUENAME NAME IN    for each line of the file IN (CR LF ends one),
//                                the full name DOS makes of it (int 21h AH=60h),
//                                or ! and the error number, a line each
//
// The start-up has already shrunk this program's block to its size, so the
// free-memory answer is DOS's largest block with only PIXPROBE loaded.
#include "platform/tsr_abi.h"
#include "platform/platform.h"

namespace {

const char* tail;
int taillen, at;
char word[80];

bool nextword()
{
    int n = 0;
    while (at < taillen && (uint8_t)tail[at] <= ' ') ++at;
    while (at < taillen && (uint8_t)tail[at] > ' ' && n < 79) word[n++] = tail[at++];
    word[n] = 0;
    return n > 0;
}

bool same(const char* a, const char* b)
{
    for (; *a || *b; ++a, ++b) {
        char c = *a;
        if (c >= 'a' && c <= 'z') c = (char)(c - 32);
        if (c != *b) return false;
    }
    return true;
}

uint16_t number(const char* s)
{
    uint16_t v = 0;
    while (*s >= '0' && *s <= '9') v = (uint16_t)(v * 10 + (*s++ - '0'));
    return v;
}

void writenumber(int16_t h, uint16_t v)
{
    char d[8];
    int n = 0;
    do {
        d[n++] = (char)('0' + v % 10);
        v = (uint16_t)(v / 10);
    } while (v);
    char out[10];
    int k = 0;
    while (n) out[k++] = d[--n];
    out[k++] = '\r';
    out[k++] = '\n';
    plat::f_write(h, out, (uint16_t)k);
}

uint16_t muxseg, muxdi;

// The segment of the resident copy named PIXORZUL, 0 if none answers.
uint16_t residentsegment()
{
    for (uint16_t n = 0; n < tsr::abi::NUMBERS; ++n) {
        uint16_t ax = tsr::abi::MUX, bx = tsr::abi::FN_CHECK, cx = n, dx = 0, di = 0;
        asm volatile("pushw %%es; push %%ebp; int $0x2f; mov %%es, %%cs:%5; pop %%ebp; popw %%es"
                     : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx), "+D"(di), "=m"(muxseg)::"si", "cc", "memory");
        if (ax != tsr::abi::FOUND) return 0;
        muxdi = di;
        const char* id = "PIXORZUL";
        bool match = true;
        for (uint16_t i = 0; i < tsr::abi::IDLEN; ++i) {
            uint8_t b;
            asm volatile("pushw %%es; mov %%cs:%2, %%es; movb %%es:(%1), %0; popw %%es"
                         : "=q"(b)
                         : "r"((uint32_t)(uint16_t)(muxdi + i)), "m"(muxseg));
            if (b != (uint8_t)id[i]) match = false;
        }
        if (match) return muxseg;
    }
    return 0;
}

uint8_t chunk[512];

} // namespace

void program_main()
{
    tail = plat::command_tail(&taillen);
    at = 0;
    if (!nextword()) plat::halt(1);
    char cmd[10];
    int i = 0;
    for (; word[i] && i < 9; ++i) cmd[i] = word[i];
    cmd[i] = 0;
    if (!nextword()) plat::halt(1);
    const int16_t h = plat::f_create(word);
    if (h < 0) plat::halt(2);

    if (same(cmd, "FREE")) {
        uint16_t largest = 0;
        plat::mem_alloc(0xFFFF, &largest);
        writenumber(h, largest);
    } else if (same(cmd, "SEG")) {
        writenumber(h, residentsegment());
    } else if (same(cmd, "SCREEN")) {
        muxseg = 0xB800;
        for (uint16_t row = 0; row < 25; ++row) {
            char line[82];
            for (uint16_t col = 0; col < 80; ++col) {
                uint8_t b;
                asm volatile("pushw %%es; mov %%cs:%2, %%es; movb %%es:(%1), %0; popw %%es"
                             : "=q"(b)
                             : "r"((uint32_t)(uint16_t)(160 * row + 2 * col)), "m"(muxseg));
                line[col] = (char)b;
            }
            line[80] = '\r';
            line[81] = '\n';
            plat::f_write(h, line, 82);
        }
    } else if (same(cmd, "CURSOR")) {
        static const uint32_t AT[3] = {0x449, 0x461, 0x460};
        for (uint32_t a : AT) writenumber(h, plat::peek_phys(a));
    } else if (same(cmd, "TRUENAME")) {
        nextword();
        const int16_t in = plat::f_open(word, plat::OPEN_READ);
        const int32_t got = in < 0 ? 0 : plat::f_read(in, chunk, sizeof chunk - 1);
        if (in >= 0) plat::f_close(in);
        chunk[got > 0 ? got : 0] = 0;
        for (char* name = (char*)chunk; *name;) {
            char* end = name;
            while (*end && *end != '\r' && *end != '\n') ++end;
            const char next = *end;
            *end = 0;
            char full[128];
            uint32_t ax = 0x6000;
            uint8_t failed;
            asm volatile("pushw %%es; pushw %%ds; popw %%es; int $0x21; setc %1; popw %%es"
                         : "+a"(ax), "=q"(failed)
                         : "S"((uint32_t)(uint16_t)(uintptr_t)name), "D"((uint32_t)(uint16_t)(uintptr_t)full)
                         : "memory", "cc");
            if (failed) {
                plat::f_write(h, "!", 1);
                writenumber(h, (uint16_t)ax);
            } else {
                int n = 0;
                while (n < 127 && full[n]) ++n;
                plat::f_write(h, full, (uint16_t)n);
                plat::f_write(h, "\r\n", 2);
            }
            name = end + (next != 0);
            if (next == '\r' && *name == '\n') ++name;
        }
    } else if (same(cmd, "DUMP")) {
        nextword();
        uint16_t seg = number(word);
        nextword();
        uint16_t off = number(word);
        nextword();
        uint16_t len = number(word);
        if (seg == 0) seg = residentsegment();
        muxseg = seg;
        while (seg && len) {
            const uint16_t n = len < sizeof chunk ? len : (uint16_t)sizeof chunk;
            for (uint16_t k = 0; k < n; ++k) {
                uint8_t b;
                asm volatile("pushw %%es; mov %%cs:%2, %%es; movb %%es:(%1), %0; popw %%es"
                             : "=q"(b)
                             : "r"((uint32_t)(uint16_t)(off + k)), "m"(muxseg));
                chunk[k] = b;
            }
            plat::f_write(h, chunk, n);
            off = (uint16_t)(off + n);
            len = (uint16_t)(len - n);
        }
    }
    plat::f_close(h);
}
