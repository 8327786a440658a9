// PIXOR's start-up and residency: the machine check, the registration of
// the routines with the resident kit, installation, the second start with
// its R, and the removal.
#include "pixor/pixor.h"
#include "common/console.h"
#include "platform/tsr.h"

PIXORSTATE PIX;

const char RESIDENTID[9] = "PIXORZUL";

namespace {

// The pop-up and the removal run on the first stack, the report for a
// second start on the other. Sizes from the deepest chain measured in DOSBox,
// with margin (see bench/extra/pixor_resident.sh).
enum { POPUPSTACKBYTES = 2048, USERSTACKBYTES = 1024 };
alignas(4) uint8_t POPUPSTACK[POPUPSTACKBYTES];
alignas(4) uint8_t USERSTACK[USERSTACKBYTES];

void POPUPROUTINE(uint32_t) { POPUP(); }
void USERROUTINE(uint32_t PARAMS) { ACTIVEMESSAGE(PARAMS); }
void INSTALLROUTINE(uint32_t REMOVING) { INSTALLMESSAGE(REMOVING != 0); }

// Every run starts from clean state.
void freshstate()
{
    uint8_t* p = reinterpret_cast<uint8_t*>(&PIX);
    for (size_t i = 0; i < sizeof PIX; ++i) p[i] = 0;
    PIX.CLIPNUMBER = 1;
    PIX.X2 = 319;
    PIX.Y2 = 199;
}

// False when the user says this is not a Tandy 1000.
bool machineaccepted()
{
    if (SKIPMACHINECHECK() || TANDY1000()) return true;
    CURSOR(false);
    BOX("PIXOR will work only on a Tandy 1000");
    WRITELN();
    TEXTCOLOR(7);
    WRITE("I can't identify this computer.");
    WRITELN();
    const YNPROMPT question{"Is it a Tandy 1000?   ", YNPLAIN, false, false, 0, 0};
    const char answer = YESNO(question);
    WRITELN();
    CURSOR(true);
    return answer == 'Y';
}

} // namespace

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
    CLIPSETUP();
    PIX.CLIPBASENAME.assign(PIX.DIRPREFIX);
    PIX.CLIPBASENAME.append(PIX.CLIPNAME);
    PIX.CLIPBASENAME.append('.');
    PSTR<255> title;
    title.assign("PIXOR installed for ");
    title.append(PIX.CLIPBASENAME);
    BOX(title);
    WRITE("  HotKey to clip a Mode 9 screen:");
    WRITELN();
    WRITE("  [LeftShift] + [RightShift] + T");
    WRITELN();
    WRITELN();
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

void program_main()
{
    freshstate();
    tsr::startup();
    if (!machineaccepted()) plat::halt(0);

    PIX.SAVEDEXIT = plat::exit_proc_get();
    plat::exit_proc_set(EXITRELEASE);
    PIX.NORMALEND = false;

    tsr::set_copy_data(&PIX, sizeof PIX);
    tsr::set_routine(tsr::CODE_POPUP, POPUPROUTINE);
    tsr::set_routine(tsr::CODE_USERCALL, USERROUTINE);
    tsr::set_routine(tsr::CODE_INSTALL, INSTALLROUTINE);
    tsr::set_stacks(POPUPSTACK + POPUPSTACKBYTES, USERSTACK + USERSTACKBYTES);

    if (tsr::check_resident(RESIDENTID, &PIX.TSRNUMBER) == -1) {
        if (tsr::call_user_routine(PIX.TSRNUMBER, 0) != 0) {
            WRITE("PIXOR CallUserProc failed.");
            WRITELN();
        } else {
            const uint8_t k = plat::key_read();
            if (k == 'R' || k == 'r') tsr::release(PIX.TSRNUMBER);
            WRITELN();
        }
        PIX.NORMALEND = true;
        plat::halt(0);
    }

    tsr::install(HOTSCAN, HOTSHIFT, PIXOROPTIONS, RESIDENTSIZE());
    BOX("PIXOR installation failed.");
    plat::halt(0);
}
