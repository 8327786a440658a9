// SPDX-License-Identifier: MIT
// What only the start of PIXOR runs: the machine check, the registration
// with the resident kit, the check for a resident copy with the second
// start, and the installation report. On DOS this code lies after the
// resident part and is not kept (pixor.ld).
#include "pixor/pixor.h"
#include "common/console.h"
#include "common/machinecheck.h"
#include "platform/tsr.h"
#include "common/textout.h"
#include "platform/mode9.h"

const char RESIDENTID[9] = "PIXORZUL";

namespace {

// Every run starts from clean state.
void freshstate()
{
    uint8_t* p = reinterpret_cast<uint8_t*>(&PIX);
    for (size_t i = 0; i < sizeof PIX; ++i) p[i] = 0;
    PIX.CLIPNUMBER = 1;
    PIX.X2 = mode9::MAXX;
    PIX.Y2 = mode9::MAXY;
}

} // namespace

uint16_t RESIDENTSIZE() { return tsr::resident_paragraphs(); }

// EXITRELEASE's part until the dialog is done: a Ctrl-Break in the dialog
// or at the second start's key is an end the user chose, on a fresh line
// and with exit code 0 (the cursor is on in both). The rest of the chain
// runs in halt.
void EXITSTART()
{
    if (plat::exit_code() == 255 && !plat::error_pending()) {
        WRITELN();
        plat::halt(0);
    }
}

// BOX with "PIXOR active for " and the clip base name (directory prefix,
// clip name, "."), held with capacity 70 (the base name's own capacity of
// 54 cuts nothing that these 70 keep).
void ACTIVEMESSAGE(const PIXORSTATE& R)
{
    PSTR<255> text;
    text.assign("PIXOR active for ");
    text.append(R.DIRPREFIX);
    text.append(R.CLIPNAME);
    text.append('.');
    if (text.LEN > 70) text.LEN = 70;
    BOX(text);
    WRITELN();
    WRITE("You may press R now to remove it; any other key keeps it resident.");
}

void INSTALLREPORT()
{
    CLIPSETUP();
    PSTR<55> base; // the clip base name: the directory (50 at most), the name, a dot
    base.assign(PIX.DIRPREFIX);
    base.append(PIX.CLIPNAME);
    base.append('.');
    PSTR<255> title;
    title.assign("PIXOR installed for ");
    title.append(base);
    BOX(title);
    WRITE("  HotKey to clip a Mode 9 screen:");
    WRITELN();
    WRITE("  [LeftShift] + [RightShift] + T");
    WRITELN();
    WRITELN();
    PIX.READY = true;
    PIX.STARTEND = nullptr; // the resident copy's exit routine is EXITRELEASE alone
}

void program_main()
{
    CHECKOPTIONS("Usage: PIXOR [/T]   (/T: skip the test for a Tandy 1000)");
    freshstate();
    tsr::startup();
    if (!MACHINEACCEPTED("PIXOR will work only on a Tandy 1000")) plat::halt(0);
    if (!tsr::dos_suitable()) {
        WRITE("PIXOR needs DOS 3.10 or later.");
        WRITELN();
        plat::halt(1);
    }

    PIX.SAVEDEXIT = plat::exit_proc_get();
    plat::exit_proc_set(EXITRELEASE);
    PIX.STARTEND = EXITSTART;
    PIX.NORMALEND = false;

    tsr::set_copy_data(&PIX, sizeof PIX);
    tsr::set_routine(tsr::CODE_POPUP, POPUPROUTINE);
    tsr::set_routine(tsr::CODE_INSTALL, INSTALLROUTINE);
    tsr::set_stacks(SCRATCH.POPUPSTACK + POPUPSTACKBYTES, SCRATCH.POPUPSTACK + POPUPSTACKBYTES);

    if (tsr::check_resident(RESIDENTID, &PIX.TSRNUMBER) == -1) {
        // The report is written here, from the resident copy's state: the
        // copy keeps nothing for it.
        static PIXORSTATE RESIDENT;
        if (!tsr::read_copy_data(PIX.TSRNUMBER, &RESIDENT, sizeof RESIDENT)) {
            WRITE("PIXOR CallUserProc failed.");
            WRITELN();
        } else {
            ACTIVEMESSAGE(RESIDENT);
            PIX.NORMALEND = true; // only R releases: not a Ctrl-Break at this key
            const uint8_t k = plat::key_read();
            if (k == 'R' || k == 'r') {
                // The copy goes at a clock tick at which DOS is free; when it
                // has gone (it writes nothing itself), say so here, at the
                // prompt. A removal put off for longer goes unannounced.
                tsr::release(PIX.TSRNUMBER);
                if (tsr::wait_gone(PIX.TSRNUMBER, REMOVALTICKS)) BOX("PIXOR has been removed from memory.");
            }
            WRITELN();
        }
        PIX.NORMALEND = true;
        plat::halt(0);
    }

    // A known pattern in the stack area, so that the deepest use can be read
    // from a resident copy (the DOSBox test does).
    uint8_t* const area = reinterpret_cast<uint8_t*>(&SCRATCH);
    for (size_t i = 0; i < sizeof SCRATCH; ++i) area[i] = STACKFILL;
    tsr::install(HOTSCAN, HOTSHIFT, PIXOROPTIONS, RESIDENTSIZE());
    BOX("PIXOR installation failed.");
    plat::halt(0);
}
