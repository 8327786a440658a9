// Line input with echo and editing, for the dialogs.
#include "common/console.h"
#include "platform/platform.h"

int READLINERAW(char* BUF) { return plat::con_read_line(BUF); }
