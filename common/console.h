// SPDX-License-Identifier: MIT
// The sounds and the key reader of both programs (console.cpp), which
// PIXOR's resident copy uses too. Output: textout.h; line input:
// lineinput.h; the yes/no prompt: yesno.h.
#pragma once
#include <stdint.h>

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

void BOOP();
void CLICK();
int16_t GETKEY();
