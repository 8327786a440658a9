// SPDX-License-Identifier: MIT
// The start-up dialogs' clip name question.
#include "common/dialog.h"
#include "common/console.h"
#include "common/dosname.h"
#include "platform/platform.h"
#include "common/textout.h"
#include "common/lineinput.h"

static void ASKAGAIN(const char* WHY)
{
    BOOP();
    WRITE(WHY);
    WRITE("  Please try again.");
    WRITELN();
}

void ASKCLIPNAME(const char* QUESTION, PSTR<4>& NAME)
{
    for (;;) {
        WRITE(QUESTION);
        GOTOXY(plat::con_col() - 4, plat::con_row());
        char BUF[128];
        NAME.assign(BUF, READANSWER(BUF, 4));
        if (CLIPNAMEOK(NAME.S, NAME.LEN)) break;
        ASKAGAIN(NAME.LEN < 4 && !DEVICENAME(NAME.S, NAME.LEN) ? "The name must have four characters."
                                                               : "DOS cannot use that name for files.");
    }
    NAME.upcase();
}
