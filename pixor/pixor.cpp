// PIXOR's start-up and residency: the machine check, the registration of
// the routines with the resident kit, installation, the second start with
// its R, and the removal.
#include "pixor/pixor.h"
#include "common/console.h"
#include "platform/tsr.h"

PIXORSTATE PIX;

const char RESIDENTID[9] = "PIXORZUL";

// The pop-up and the removal run on their own stack. The report for a
// second start runs on a stack at the end of the picture buffer, which no
// pop-up is using then and whose contents nothing reads again. Size from the
// deepest chain measured in DOSBox, with margin (bench/extra/pixor_resident.sh).
alignas(4) uint8_t POPUPSTACK[POPUPSTACKBYTES];

#if !defined(PLAT_DOS)
uint8_t PICTURE[PICTUREBYTES];
#endif

void POPUPROUTINE(uint32_t) { POPUP(); }
void USERROUTINE(uint32_t PARAMS) { ACTIVEMESSAGE(PARAMS); }
void INSTALLROUTINE(uint32_t REMOVING) { INSTALLMESSAGE(REMOVING != 0); }

void NUMBERTEXT(PSTR<4>& T, int16_t N)
{
    char d[5];
    int n = 0;
    do {
        d[n++] = (char)('0' + N % 10);
        N = (int16_t)(N / 10);
    } while (N > 0 && n < 4);
    T.clear();
    while (n > 0) T.append(d[--n]);
}

uint16_t RESIDENTSIZE() { return tsr::resident_paragraphs(); }

void INSTALLMESSAGE(bool REMOVING)
{
    if (REMOVING) {
        BOX("PIXOR has been removed from memory.");
        plat::error_clear();
        return;
    }
    INSTALLREPORT();
}

void ACTIVEMESSAGE(uint32_t)
{
    PSTR<70> text;
    text.assign("PIXOR active for ");
    text.append(PIX.CLIPBASENAME);
    PSTR<255> boxed;
    boxed.assign(text);
    BOX(boxed);
    WRITELN();
    WRITE("You may press R now to remove it.");
}

void EXITRELEASE()
{
    if (!PIX.NORMALEND) tsr::release(PIX.TSRNUMBER);
    plat::exit_proc_set(PIX.SAVEDEXIT);
}

