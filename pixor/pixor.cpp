// SPDX-License-Identifier: MIT
// PIXOR's resident routines around the pop-up: the removal and the
// end-of-program routine, and the state every copy keeps.
#include "pixor/pixor.h"
#include "common/console.h"
#include "platform/tsr.h"

PIXORSTATE PIX;

alignas(4) SCRATCHAREA SCRATCH;
static_assert(sizeof(SCRATCHAREA) == USERSTACKBYTES, "the two parts lie one after the other");

void POPUPROUTINE(uint32_t) { POPUP(); }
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

void EXITRELEASE()
{
    if (!PIX.NORMALEND) tsr::release(PIX.TSRNUMBER);
    plat::exit_proc_set(PIX.SAVEDEXIT);
    if (PIX.STARTEND) PIX.STARTEND(); // still starting: no resident copy runs this
}
