// SPDX-License-Identifier: MIT
// The output helpers of the dialogs and screens (textout.cpp): the title
// box, the cursor switch, text, numbers, colours, the cursor position.
// Install-only in PIXOR: its resident copy writes nothing on the screen.
#pragma once
#include <stdint.h>
#include "common/pstr.h"
#include "common/variant.h"

// The code page 437 characters of the frames: BOX's and ORDEX's command
// bar; and the arrows of the bar.
enum : uint8_t {
    BOXTOPLEFT = 0xDA,
    BOXHLINE = 0xC4,
    BOXTOPRIGHT = 0xBF,
    BOXVLINE = 0xB3,
    BOXBOTTOMLEFT = 0xC0,
    BOXBOTTOMRIGHT = 0xD9,
    GLYPHUP = 0x18,
    GLYPHDOWN = 0x19,
};

void BOX(PSTR<255> MESSAGETEXT);
void BOX(const char* MESSAGETEXT);
void CURSOR(bool SWITCH);

// Output helpers
void WRITE(const char* S);
void WRITEN(const char* S, int N);
template <int N> inline void WRITE(const PSTR<N>& S) { WRITEN(S.S, S.LEN); }
// Text from a file: every byte shown as its glyph, none moves the cursor
// or sounds.
void WRITEGLYPHS(const char* S, int N);
template <int N> inline void WRITEGLYPHS(const PSTR<N>& S) { WRITEGLYPHS(S.S, S.LEN); }
void WRITELN();
void WRITEINT(int32_t V, int WIDTH); // right-aligned in WIDTH columns, wider if needed
void TEXTCOLOR(uint8_t C);
void TEXTBACKGROUND(uint8_t C);
void GOTOXY(int COL, int ROW);
void BLANKSTO(int COL); // blanks from the cursor through column COL
