// SPDX-License-Identifier: MIT
// Line input with echo and editing, held to its field (lineinput.cpp).
// Install-only in PIXOR.
#pragma once
#include <stdint.h>
#include "common/pstr.h"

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
