// SPDX-License-Identifier: MIT
// Line input with echo and editing, for the dialogs: held to MAX characters
// and to the cursor's row.
#include "common/console.h"
#include "platform/platform.h"

int READLINERAW(char* BUF, int MAX)
{
    const int ROOM = 80 - plat::con_col();
    return plat::con_read_line(BUF, MAX < ROOM ? MAX : ROOM, BOOP);
}
