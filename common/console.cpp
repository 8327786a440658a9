// SPDX-License-Identifier: MIT
// Console helpers shared by both programs.
#include "common/console.h"
#include "common/decimal.h"
#include "platform/platform.h"

namespace {

enum : uint8_t {
    TOPLEFT = 0xDA,
    HLINE = 0xC4,
    TOPRIGHT = 0xBF,
    VLINE = 0xB3,
    BOTTOMLEFT = 0xC0,
    BOTTOMRIGHT = 0xD9,
};

void putbyte(uint8_t c) { plat::con_put((char)c); }

void boxedge(uint8_t LEFT, uint8_t RIGHT, int N)
{
    putbyte(LEFT);
    putbyte(HLINE);
    for (int i = 0; i < N; ++i) putbyte(HLINE);
    putbyte(HLINE);
    putbyte(RIGHT);
    plat::con_newline();
}

} // namespace

void BOX(PSTR<255> MESSAGETEXT)
{
    // The frame stays whole within 79 columns: a longer text keeps its
    // start and its end, with "..." between.
    enum { MOST = 75, HEAD = 36 };
    if (MESSAGETEXT.LEN > MOST) {
        char* t = MESSAGETEXT.S;
        const int from = MESSAGETEXT.LEN - (MOST - HEAD - 3);
        t[HEAD] = t[HEAD + 1] = t[HEAD + 2] = '.';
        for (int i = HEAD + 3; i < MOST; ++i) t[i] = t[from + i - HEAD - 3];
        MESSAGETEXT.LEN = MOST;
    }
    const int n = MESSAGETEXT.LEN;
    plat::con_background(0);
    plat::con_clear();
    plat::con_color(BOXFRAMECOLOR);
    boxedge(TOPLEFT, TOPRIGHT, n);
    putbyte(VLINE);
    plat::con_color(15);
    plat::con_put(' ');
    plat::con_write(MESSAGETEXT.S, n);
    plat::con_put(' ');
    plat::con_color(BOXFRAMECOLOR);
    putbyte(VLINE);
    plat::con_newline();
    boxedge(BOTTOMLEFT, BOTTOMRIGHT, n);
    if (BOXENDSGREY) plat::con_color(7);
}

void BOOP()
{
    plat::sound(100);
    plat::delay_ms(200);
    plat::nosound();
    plat::delay_ms(100);
    plat::sound(100);
    plat::delay_ms(200);
    plat::nosound();
}

void CLICK()
{
    for (uint16_t hz = 225; hz >= 150; --hz) plat::sound(hz);
    plat::nosound();
}

int16_t GETKEY()
{
    uint8_t c = plat::key_read();
    if (c != 0) return c;
    return (int16_t)(256 + plat::key_read());
}

// ---- output helpers ------------------------------------------------------------

void WRITEN(const char* S, int N) { plat::con_write(S, N); }
void WRITEGLYPHS(const char* S, int N)
{
    for (int i = 0; i < N; ++i) plat::con_glyph(S[i]);
}

void WRITELN() { plat::con_newline(); }

void WRITEINT(int32_t V, int WIDTH)
{
    char text[12];
    int n = DECIMAL(V, text);
    for (int i = n; i < WIDTH; ++i) plat::con_put(' ');
    for (int i = 0; i < n; ++i) plat::con_put(text[i]);
}
