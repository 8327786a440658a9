// SPDX-License-Identifier: MIT
// Console helpers of the dialogs and screens: the title box, the cursor
// switch, C strings, colours, the cursor position and blanks to a column.
// PIXOR's resident copy writes nothing on the screen: none of this is kept
// in it.
#include "common/console.h"
#include "common/decimal.h"
#include "platform/platform.h"
#include "common/textout.h"

namespace {

void putbyte(uint8_t c) { plat::con_put((char)c); }

void boxedge(uint8_t LEFT, uint8_t RIGHT, int N)
{
    putbyte(LEFT);
    putbyte(BOXHLINE);
    for (int i = 0; i < N; ++i) putbyte(BOXHLINE);
    putbyte(BOXHLINE);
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
    boxedge(BOXTOPLEFT, BOXTOPRIGHT, n);
    putbyte(BOXVLINE);
    plat::con_color(15);
    plat::con_put(' ');
    plat::con_write(MESSAGETEXT.S, n);
    plat::con_put(' ');
    plat::con_color(BOXFRAMECOLOR);
    putbyte(BOXVLINE);
    plat::con_newline();
    boxedge(BOXBOTTOMLEFT, BOXBOTTOMRIGHT, n);
    if (BOXENDSGREY) plat::con_color(7);
}

void BOX(const char* MESSAGETEXT)
{
    PSTR<255> s;
    s.assign(MESSAGETEXT);
    BOX(s);
}

void CURSOR(bool SWITCH)
{
    if (SWITCH)
        plat::cursor_shape(6, 7);
    else
        plat::cursor_shape(0x20, -1);
}

void WRITE(const char* S) { plat::con_write(S); }

void TEXTCOLOR(uint8_t C) { plat::con_color(C); }
void TEXTBACKGROUND(uint8_t C) { plat::con_background(C); }
void GOTOXY(int COL, int ROW) { plat::con_goto(COL, ROW); }

void BLANKSTO(int COL)
{
    // Counted first: writing column 80 moves the cursor to the next row.
    for (int n = COL - plat::con_col() + 1; n > 0; --n) plat::con_put(' ');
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
