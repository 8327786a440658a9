// SPDX-License-Identifier: MIT
// Console helpers of the dialogs: a box from a C string, the cursor switch,
// C strings, colours, the cursor position and blanks to a column.
#include "common/console.h"
#include "platform/platform.h"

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
