// SPDX-License-Identifier: MIT
// The yes/no prompt (yesno.cpp). Install-only in PIXOR.
#pragma once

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
