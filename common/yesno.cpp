// SPDX-License-Identifier: MIT
// The yes/no prompt of both programs' dialogs.
#include "common/console.h"
#include "platform/platform.h"
#include "common/yesno.h"
#include "common/textout.h"

namespace {

// Prompt text: '\n' ends the line, and with MARK set a '^' writes the
// character after it in colour HILITE.
void prompttext(const char* S, bool MARK, uint8_t TEXT, uint8_t HILITE)
{
    for (; *S; ++S) {
        if (*S == '\n') {
            plat::con_newline();
        } else if (MARK && *S == '^' && S[1]) {
            plat::con_color(HILITE);
            plat::con_put(*++S);
            plat::con_color(TEXT);
        } else {
            plat::con_put(*S);
        }
    }
}

} // namespace

char YESNO(const YNPROMPT& P)
{
    const uint8_t text = P.SCHEME == YNHIGHLIGHTED ? 15 : 7;
    const uint8_t letter = P.SCHEME == YNHIGHLIGHTED ? 14 : 15;
    const char key1 = P.KEY1 ? P.KEY1 : 'Y';
    const char key2 = P.KEY2 ? P.KEY2 : 'N';
    const char* hint = P.HINT ? P.HINT : "^Yes or ^No";
    for (;;) {
        if (P.REDRAW && P.COL > 0) plat::con_goto(P.COL, P.ROW);
        plat::con_color(text);
        prompttext(P.QUESTION ? P.QUESTION : "", false, text, letter);
        prompttext(hint, true, text, letter);
        if (P.BLANKFILL) BLANKSTO(75);
        for (;;) {
            char c = (char)plat::key_read();
            if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
            if (c == key1 || c == key2) return c;
            if (P.REDRAW) break;
        }
    }
}
