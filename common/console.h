// SPDX-License-Identifier: MIT
// Console helpers shared by both programs: the title box, the sounds, the
// cursor switch, key reading and the yes/no prompt.
#pragma once
#include <stdint.h>
#include "pstr.h"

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

// Key codes as GETKEY returns them.
enum {
    KEYENTER = 13,
    KEYESC = 27,
    KEYUP = 328,
    KEYDOWN = 336,
    KEYLEFT = 331,
    KEYRIGHT = 333,
    KEYPGUP = 329,
    KEYPGDN = 337,
    KEYCTRLLEFT = 371,
    KEYCTRLRIGHT = 372,
    // the enhanced keyboard's (int 16h function 10h)
    KEYF11 = 389,
    KEYF12 = 390,
    KEYSHIFTF11 = 391,
    KEYSHIFTF12 = 392,
    KEYCTRLPADPLUS = 400,
    KEYCTRLPADSTAR = 406,
};

// Each program's colours for BOX, defined by its variant of the shared code.
extern const uint8_t BOXFRAMECOLOR; // PIXOR 9, ORDEX 10
extern const bool BOXENDSGREY;      // PIXOR: text colour 7 after the box

void BOX(PSTR<255> MESSAGETEXT);
void BOX(const char* MESSAGETEXT);
void BOOP();
void CLICK();
void CURSOR(bool SWITCH);
int16_t GETKEY();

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

// Reads a line with echo and editing into BUF (128 bytes): at most MAX
// characters, and no more than fit on the cursor's row (up to column 79);
// a character beyond them gets BOOP and is not taken. Returns the count;
// with ESCENDS, -1 for Esc or Ctrl-C (which otherwise clears the field).
int READLINERAW(char* BUF, int MAX, bool ESCENDS = false);
// The same into S, at most its capacity.
template <int N> inline void READLINE(PSTR<N>& S)
{
    char buf[128];
    int n = READLINERAW(buf, N);
    S.assign(buf, n);
}
// A setup question's answer: as READLINERAW, but Esc or Ctrl-C leaves the
// program (LEAVESETUP) instead of clearing the field.
int READANSWER(char* BUF, int MAX);
// Leaves a setup dialog as a Ctrl-Break there does: on a fresh line, with
// exit code 0, through the program's exit routines; nothing is written.
[[noreturn]] void LEAVESETUP();

// The yes/no prompt. Writes QUESTION and the hint "Yes or No" with the key
// letters picked out, reads single key codes until Y or N (either case) and
// returns 'Y' or 'N'.
// Plain scheme: text 7, key letters 15; highlighted: text 15, key letters 14
// (the background is the caller's). The text colour is in force afterwards.
// A '\n' in QUESTION or HINT ends the line there.
enum YNSCHEME { YNPLAIN, YNHIGHLIGHTED };
struct YNPROMPT {
    const char* QUESTION;
    YNSCHEME SCHEME;
    bool BLANKFILL; // blanks from the cursor through column 75 (highlighted only)
    bool REDRAW;    // wrong key: re-draw from COL, ROW; otherwise wait again
    int COL, ROW;   // start position, used when REDRAW; COL 0: where the cursor is
    // Other answers (PIXOR's Delete/Append question): the two letters, upper
    // case, and the hint, in which each '^' picks out the letter after it.
    // Zero: 'Y', 'N' and "^Yes or ^No".
    char KEY1 = 0, KEY2 = 0;
    const char* HINT = nullptr;
};
char YESNO(const YNPROMPT& P);
