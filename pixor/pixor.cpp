// SPDX-License-Identifier: MIT
// PIXOR's resident routines around the pop-up: the second start's report,
// the removal and the end-of-program routine, and the state every copy
// keeps.
#include "pixor/pixor.h"
#include "common/console.h"
#include "platform/tsr.h"

PIXORSTATE PIX;

alignas(4) SCRATCHAREA SCRATCH;
static_assert(sizeof(SCRATCHAREA) == USERSTACKBYTES, "the two parts lie one after the other");

void POPUPROUTINE(uint32_t) { POPUP(); }
void USERROUTINE(uint32_t PARAMS) { ACTIVEMESSAGE(PARAMS); }
void INSTALLROUTINE(uint32_t REMOVING) { INSTALLMESSAGE(REMOVING != 0); }

// The removal writes nothing: it may come at any time, over any screen. The
// second start that asked for it says "removed" itself.
void INSTALLMESSAGE(bool REMOVING)
{
    if (REMOVING) {
        plat::error_clear();
        return;
    }
    INSTALLREPORT();
}

// BOX with "PIXOR active for " and the clip base name (directory prefix,
// clip name, "."), held with capacity 70 (the base name's own capacity of
// 54 cuts nothing that these 70 keep).
void ACTIVEMESSAGE(uint32_t)
{
    PSTR<255> text;
    char* const end = CLIPPATH(APPENDTEXT(text.S, "PIXOR active for "), ".");
    const int n = (int)(end - text.S);
    text.LEN = (uint8_t)(n > 70 ? 70 : n);
    BOX(text);
    WRITELN();
    static const char PRESSR[] = "You may press R now to remove it.";
    WRITEN(PRESSR, sizeof PRESSR - 1);
}

void EXITRELEASE()
{
    if (!PIX.NORMALEND) tsr::release(PIX.TSRNUMBER);
    plat::exit_proc_set(PIX.SAVEDEXIT);
    // Ctrl-Break in the dialog or at the second start's key (not in a
    // resident copy, which is READY): an end the user chose, on a fresh line
    // and with exit code 0 (the cursor is on in both). The rest of the chain
    // runs in halt.
    if (!PIX.READY && plat::exit_code() == 255 && !plat::error_pending()) {
        WRITELN();
        plat::halt(0);
    }
}
