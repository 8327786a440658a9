// SPDX-License-Identifier: MIT
// Line input with echo and editing, for the dialogs: held to MAX characters
// and to the cursor's row.
#include "common/console.h"
#include "platform/platform.h"
#include "common/textout.h"

namespace {

void WAITUNLESSKEY(int MS)
{
    for (int T = 0; T < MS && !plat::key_waiting(); T += 10) plat::delay_ms(10);
}

// BOOP for a key the field cannot take, each part broken off as soon as
// another key waits: typing on past the field's end never holds up (or
// overflows) the keys typed after it, Enter among them.
void REFUSED()
{
    for (int I = 0; I < 2; ++I) {
        plat::sound(100);
        WAITUNLESSKEY(200);
        plat::nosound();
        if (I == 0) WAITUNLESSKEY(100);
    }
}

} // namespace

int READLINERAW(char* BUF, int MAX, bool ESCENDS)
{
    const int ROOM = 80 - plat::con_col();
    return plat::con_read_line(BUF, MAX < ROOM ? MAX : ROOM, REFUSED, ESCENDS);
}

int READANSWER(char* BUF, int MAX)
{
    const int N = READLINERAW(BUF, MAX, true);
    if (N < 0) {
        WRITELN();
        plat::halt(0);
    }
    return N;
}

void LEAVESETUP()
{
    WRITELN();
    plat::halt(0);
}
