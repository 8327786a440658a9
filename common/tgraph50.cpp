// SPDX-License-Identifier: MIT
// TGRAPH50: Mode 9 pictures, the video mode and the machine test.
//
// The frame buffer is four banks of 2000h bytes; line Y is in bank Y mod 4 at
// 160 * (Y div 4). Every routine computes the start offset and the edge
// masks once and reaches the next line by the bank step. The bytes of a row
// between its edges move as one run (the platform's fb_* runs: string moves
// on DOS); at an odd X the run is shifted by a nibble, the low nibble of one
// byte with the high nibble of the next. Edge bytes under a mask are done
// here, one at a time.
#include "common/tgraph50.h"
#include "platform/platform.h"
#include "platform/mode9.h"

namespace {

using mode9::BANKSIZE;
using mode9::FBSIZE;
using mode9::LINEBYTES;

inline uint16_t fboffset(int16_t X, int16_t Y)
{
    return (uint16_t)(BANKSIZE * (Y & 3) + LINEBYTES * (Y >> 2) + (X >> 1));
}

// Same column of the next line: next bank, or from bank 3 back to bank 0
// one line further on.
inline uint16_t bankstep(uint16_t o)
{
    o = (uint16_t)(o + BANKSIZE);
    if (o >= FBSIZE) o = (uint16_t)(o - (FBSIZE - LINEBYTES));
    return o;
}

inline uint16_t getword(const uint8_t* p) { return (uint16_t)(p[0] | (p[1] << 8)); }

inline void putword(uint8_t* p, uint16_t v)
{
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
}

// Row geometry of PUTPIC for a picture of B bits drawn at a column of parity
// s (0 or 4 bits of shift).
struct PUTGEOMETRY {
    uint16_t SRCROW;   // source bytes per row
    uint16_t N;        // frame-buffer bytes per row
    uint8_t FIRSTMASK; // already combined with LASTMASK when N = 1
    uint8_t LASTMASK;
};

// Inlined: a program keeps one PUTPIC form, and a call costs more than this.
__attribute__((always_inline)) inline PUTGEOMETRY putgeometry(uint16_t B, unsigned s)
{
    PUTGEOMETRY g;
    g.SRCROW = (uint16_t)((B + 7) / 8);
    g.N = (uint16_t)((B + s + 7) / 8);
    g.FIRSTMASK = (uint8_t)(0xFF >> s);
    g.LASTMASK = (uint8_t)(0xFF << (8 * g.N - B - s));
    if (g.N == 1) g.FIRSTMASK &= g.LASTMASK;
    return g;
}

} // namespace

void GETPIC(uint8_t* BUFFER, int16_t X1, int16_t Y1, int16_t X2, int16_t Y2)
{
    const uint16_t W = (uint16_t)(X2 - X1 + 1);
    const uint16_t H = (uint16_t)(Y2 - Y1 + 1);
    putword(BUFFER, (uint16_t)(4 * W));
    putword(BUFFER + 2, H);

    const uint16_t n = (uint16_t)((4 * W + 7) / 8);
    plat::fbbyte* fb = plat::fb_map();
    uint16_t o = fboffset(X1, Y1);
    uint8_t* out = BUFFER + 4;

    // At an odd X1 each output byte is the low nibble of one frame-buffer
    // byte and the high nibble of the next: n + 1 bytes are read, the last
    // one fills the padding nibble of an odd width.
    const bool odd = X1 & 1;
    for (uint16_t row = 0; row < H; ++row) {
        if (odd)
            plat::fb_get_shifted(out, fb + o, n);
        else
            plat::fb_get(out, fb + o, n);
        out += n;
        o = bankstep(o);
    }
}

// Bytes of a row written whole: from 0 (s = 0) or 1 (s = 4) up to WHOLEEND;
// the last byte is among them when its mask is FFh, otherwise it is written
// under the mask. At s = 4 destination byte j (j >= 1) is made of source
// bytes j - 1 and j.
void PUTPICXOR(const uint8_t* BUFFER, int16_t X, int16_t Y)
{
    const uint16_t B = getword(BUFFER);
    const uint16_t H = getword(BUFFER + 2);
    const unsigned s = (X & 1) ? 4 : 0;
    const PUTGEOMETRY g = putgeometry(B, s);
    const uint16_t last = (uint16_t)(g.N - 1);
    const bool maskedlast = g.LASTMASK != 0xFF;
    const uint16_t wholeend = maskedlast ? last : g.N;
    plat::fbbyte* fb = plat::fb_map();
    uint16_t o = fboffset(X, Y);
    const uint8_t* src = BUFFER + 4;

    for (uint16_t row = 0; row < H; ++row) {
        plat::fbbyte* dst = fb + o;
        if (s == 0) {
            plat::fb_xor(dst, src, wholeend);
        } else {
            dst[0] ^= (uint8_t)((src[0] >> 4) & g.FIRSTMASK);
            plat::fb_xor_shifted(dst + 1, src, (uint16_t)(wholeend - 1));
        }
        // The last byte's value: src[last] at s = 0, the low nibble of
        // src[last - 1] at s = 4 (under a mask of F0h only that nibble is
        // used: the source row has no byte there).
        if (maskedlast) dst[last] ^= (uint8_t)((src[last - (s >> 2)] << s) & g.LASTMASK);
        src += g.SRCROW;
        o = bankstep(o);
    }
}

// Only the edge bytes under a mask are read.
void PUTPICREPLACE(const uint8_t* BUFFER, int16_t X, int16_t Y)
{
    const uint16_t B = getword(BUFFER);
    const uint16_t H = getword(BUFFER + 2);
    const unsigned s = (X & 1) ? 4 : 0;
    const PUTGEOMETRY g = putgeometry(B, s);
    const uint16_t last = (uint16_t)(g.N - 1);
    const bool maskedlast = g.LASTMASK != 0xFF;
    const uint16_t wholeend = maskedlast ? last : g.N;
    const uint8_t keepfirst = (uint8_t)~g.FIRSTMASK;
    const uint8_t keeplast = (uint8_t)~g.LASTMASK;
    plat::fbbyte* fb = plat::fb_map();
    uint16_t o = fboffset(X, Y);
    const uint8_t* src = BUFFER + 4;

    for (uint16_t row = 0; row < H; ++row) {
        plat::fbbyte* dst = fb + o;
        if (s == 0) {
            plat::fb_put(dst, src, wholeend);
        } else {
            dst[0] = (uint8_t)((dst[0] & keepfirst) | ((src[0] >> 4) & g.FIRSTMASK));
            plat::fb_put_shifted(dst + 1, src, (uint16_t)(wholeend - 1));
        }
        if (maskedlast) dst[last] = (uint8_t)((dst[last] & keeplast) | ((src[last - (s >> 2)] << s) & g.LASTMASK));
        src += g.SRCROW;
        o = bankstep(o);
    }
}

uint16_t SIZEOFIMAGE(uint16_t WIDTH, uint16_t HEIGHT)
{
    uint16_t half = (uint16_t)((uint16_t)(WIDTH + 1) / 2);
    return (uint16_t)((uint16_t)(half * HEIGHT) + 4);
}

int16_t CLIPSIZE(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2)
{
    int16_t dx = (int16_t)(X1 - X2);
    int16_t dy = (int16_t)(Y1 - Y2);
    if (dx < 0) dx = (int16_t)-dx;
    if (dy < 0) dy = (int16_t)-dy;
    int16_t W = (int16_t)(dx + 1);
    int16_t H = (int16_t)(dy + 1);
    return (int16_t)((int16_t)(((W + 1) / 2) * H) + 4);
}

void SETCRTMODE(int16_t MODE, bool CLEAR) { plat::video_set_mode((uint8_t)(CLEAR ? MODE : MODE + 0x80)); }

uint16_t GETCRTMODE() { return plat::video_get_mode(); }
