// PIXOR's start-up and residency: the machine check, the registration of
// the routines with the resident kit, installation, the second start with
// its R, and the removal.
#include "pixor/pixor.h"
#include "common/console.h"
#include "platform/tsr.h"

PIXORSTATE PIX;

const char RESIDENTID[9] = "PIXORZUL";

alignas(4) uint8_t POPUPSTACK[POPUPSTACKBYTES];

#if !defined(PLAT_DOS)
uint8_t PICTURE[PICTUREBYTES];
#endif

void POPUPROUTINE(uint32_t) { POPUP(); }
void USERROUTINE(uint32_t PARAMS) { ACTIVEMESSAGE(PARAMS); }
void INSTALLROUTINE(uint32_t REMOVING) { INSTALLMESSAGE(REMOVING != 0); }

namespace {

// BOX with the text A, followed by the clip base name (directory prefix,
// clip name, ".") when BASENAME; held with capacity 70 (the base name's own
// capacity of 54 cuts nothing that these 70 keep).
__attribute__((noinline)) void BOXTEXT(const char* A, bool BASENAME)
{
    PSTR<255> text;
    char* end = APPENDTEXT(text.S, A);
    if (BASENAME) end = CLIPPATH(end, ".");
    const int n = (int)(end - text.S);
    text.LEN = (uint8_t)(n > 70 ? 70 : n);
    BOX(text);
}

} // namespace

void INSTALLMESSAGE(bool REMOVING)
{
    if (REMOVING) {
        BOXTEXT("PIXOR has been removed from memory.", false);
        plat::error_clear();
        return;
    }
    INSTALLREPORT();
}

void ACTIVEMESSAGE(uint32_t)
{
    BOXTEXT("PIXOR active for ", true);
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

