// SPDX-License-Identifier: MIT
// ORDEX start-up, setup dialog, command loop and exit routine.
#include "ordex/ordex.h"
#include "common/console.h"
#include "common/dialog.h"
#include "common/dosname.h"
#include "common/machinecheck.h"
#include "common/version.h"
#include "common/zul.h"
#include "common/yesno.h"
#include "common/textout.h"
#include "common/lineinput.h"

const char VERSION[] = PROGRAMVERSION;

// ---- start-up -----------------------------------------------------------------

void ADEQUATEMEMORY()
{
    uint16_t PARAS = 0;
    if (plat::mem_alloc(0xAFFF, &PARAS)) PARAS = 0xAFFF;
    uint32_t BYTES = (uint32_t)PARAS * 16;
    if (BYTES >= 16384) return;
    BOX("ORDEX Memory Problem");
    WRITELN();
    TEXTCOLOR(PLAINTEXT);
    WRITE("Your computer has insufficient memory available to protect the");
    WRITELN();
    WRITE("graphics screen area.  Can you clear something out and try again?");
    WRITELN();
    WRITE("ORDEX needs only ");
    WRITEINT((int32_t)(16384 - BYTES), 0);
    WRITE(" bytes more.");
    WRITELN();
    plat::halt(0);
}

// Esc at a question leaves ORDEX. A list that does not exist (or cannot be
// read) asks from the name on, a missing directory or drive the path again.
void SETUP()
{
    BOX("ORDEX " PROGRAMVERSION);
    TEXTCOLOR(PLAINTEXT);
    WRITE("Esc leaves ORDEX.  Enter alone at the path: the current directory.");
    WRITELN();
    bool ASKNAME = true;
    for (;;) {
        if (ASKNAME) ASKCLIPNAME("Four letter name for the clip list? ....", ORDEX.FILENAME4);
        WRITE("  [Optional] full pathname to ");
        WRITE(ORDEX.FILENAME4);
        WRITE("? ");
        char ANSWER[128];
        ORDEX.FILEPATH.assign(ANSWER, READANSWER(ANSWER, ORDEX.FILEPATH.capacity() - 1)); // and the backslash
        if (!ORDEX.FILEPATH.empty()) {
            if (ORDEX.FILEPATH.S[ORDEX.FILEPATH.LEN - 1] != '\\') ORDEX.FILEPATH.append('\\');
            ORDEX.FILEPATH.upcase();
        }
        LISTFILETYPE& F = ORDEX.LISTFILE;
        LISTPATH(ORDEX.FILEPATH.S, ORDEX.FILENAME4.S, ".LST", F.PATH);
        const int16_t LOAD = LOADLIST(F);
        if (LOAD == LOADED && (ORDEX.LISTMAX == 0 || ORDEX.LISTLIKE)) return;
        WRITELN();
        // A file ORDEX cannot take whole is never written.
        const int16_t ERR = F.OPENERROR;
        char PATH[PATHSIZE];
        LISTPATH(F.PATH, "", "", PATH);
        ASKNAME = ERR != plat::ERR_NOPATH && ERR != plat::ERR_NODRIVE;
        const char* WHY = " does not exist.";
        if (LOAD == LOADED) {
            // a text that only looks like a list, opened by mistake
            WHY = " does not look like a clip list:";
        } else if (!ASKNAME) {
            PATH[ORDEX.FILEPATH.LEN] = 0; // the directory, or the drive's root
        } else if (ERR != plat::ERR_NOFILE) {
            WHY = LOAD == LOADUNREADABLE ? " could not be read." : nullptr;
        }
        WRITE(PATH);
        if (WHY) {
            WRITE(WHY);
            if (PATH[1] != ':') WRITE("  Looked in the current directory.");
        } else {
            WRITE(" is not a clip list (line ");
            WRITEINT(ORDEX.BADLINE, 0);
            WRITE(").");
        }
        if (LOAD == LOADED) {
            static const YNPROMPT GOON{
                "\nno line of it names a clip.  Work on it all the same?   ", YNPLAIN, false, false, 0, 0};
            if (YESNO(GOON) == 'Y') return;
        }
        WRITELN();
        WRITE("Please try again.");
        WRITELN();
        WRITELN();
    }
}

// ---- the exit routine -----------------------------------------------------------

static const char* const NOTICE[6] = {
    "Please notify author of error: ",
    "                               ",
    "     ORDEX " PROGRAMVERSION "                ",
    "     Write down what you did   ",
    "     and the error number.     ",
    "                               ",
};

void CONTROLBREAK()
{
    // The program is ending: a second Ctrl-Break must not cut the save short.
    plat::break_check(false);
    if (!ORDEX.FINISHED && !plat::error_pending() && ORDEX.FILECHANGED) {
        SETCRTMODE(3, true);
        BOX("ORDEX  -- List file has been changed.");
        TEXTCOLOR(PLAINTEXT);
        YNPROMPT P = {"Save the list file?   ", YNPLAIN, false, true, 1, SAVEPROMPTROW};
        if (YESNO(P) == 'Y') FINISHUP();
    }
    SETCRTMODE(3, true);
    TEXTCOLOR(PLAINTEXT);
    plat::exit_proc_set(ORDEX.EXITSAVE);
    if (plat::error_pending()) {
        TEXTBACKGROUND(NOTICEBACK);
        TEXTCOLOR(BRIGHTTEXT);
        for (int i = 0; i < 6; ++i) {
            WRITE(NOTICE[i]);
            WRITELN();
        }
        WRITELN();
        BOOP();
    }
}

// ---- the program ------------------------------------------------------------------

// Keeps a list file that holds lines ORDEX does not: saved when lines were
// only added to it (the list ORDEX holds is empty), untouched when it was
// changed by other hands.
static void KEEPLISTFILE(int16_t STATE)
{
    if (STATE == LISTCHANGED) ORDEX.FILECHANGED = false;
    FINISHUP();
}

// The list has no entry (at the start, or the last one went): the file is
// offered for erasing. ORDEX ends afterwards.
static void EMPTYLISTDIALOG(const LISTFILETYPE& F)
{
    TEXTCOLOR(BRIGHTTEXT);
    GOTOXY(1, EMPTYROW);
    WRITE("No files in Work List.");
    WRITELN();
    BOOP();
    // The file is read again first: a list that holds lines (added since
    // it was loaded, or past the entries held) is kept.
    const int16_t STATE = LISTFILESTATE(F);
    if (ORDEX.TAILLINES > 0 || STATE == LISTGROWN || STATE == LISTCHANGED) {
        WRITE("The list file holds entries ORDEX has not shown: it is kept.");
        WRITELN();
        CONFIRM();
        KEEPLISTFILE(STATE);
        ORDEX.FINISHED = true;
        return;
    }
    TEXTCOLOR(BRIGHTTEXT);
    TEXTBACKGROUND(EMPTYPROMPTBACK);
    char QUESTION[PATHSIZE + 16];
    LISTPATH("Erase ", F.PATH, "?    ", QUESTION);
    YNPROMPT P = {QUESTION, YNHIGHLIGHTED, true, true, 1, EMPTYPROMPTROW};
    if (YESNO(P) == 'Y') {
        // Clips that PIXOR added since the list was loaded are not erased
        // with it: the file is kept (and written if the list changed).
        const int16_t NOW = LISTFILESTATE(F);
        if (NOW == LISTGROWN || NOW == LISTCHANGED) {
            KEEPLISTFILE(NOW);
            BOOP();
        } else if (!plat::f_delete(F.PATH)) {
            BOOP();
        }
    } else {
        FINISHUP();
    }
    ORDEX.FINISHED = true;
}

// Keys until Q (true), or until the list has no entry, at the start or
// when the last one went (false).
static bool COMMANDLOOP()
{
    while (ORDEX.LISTMAX > 0) {
        ORDEX.ACTION = GETKEY();
        switch (ORDEX.ACTION) {
        case KEYUP: LINEUP(); break;
        case KEYDOWN: LINEDOWN(); break;
        case KEYPGUP: PAGEUP(1); break;
        case KEYPGDN: PAGEDOWN(); break;
        case 'V':
        case 'v': VIEW(); break;
        case 'R':
        case 'r': RENAMEFILE(); break;
        case 'D':
        case 'd': DESCRIBEFILE(); break;
        case 'E':
        case 'e': ERASEFILE(); break;
        case 'Q':
        case 'q':
        case KEYESC:
            if (QUITSAVED()) return true;
            DOSCREEN();
            break;
        default: break;
        }
    }
    return false;
}

void program_main()
{
    RESETSTATE(); // the host runs the program many times
    CHECKOPTIONS("Usage: ORDEX [/T]   (/T: skip the test for a Tandy 1000)");
    if (!MACHINEACCEPTED("ORDEX will work only on a Tandy 1000")) plat::halt(0);
    ORDEX.EXITSAVE = plat::exit_proc_get();
    ADEQUATEMEMORY();
    plat::exit_proc_set(CONTROLBREAK);
    ORDEX.FINISHED = false;
    ORDEX.FILECHANGED = false;
    SETUP();
    CURSOR(false);
    ORDEX.ELEMENT = 1;
    ORDEX.PAGE = 0;
    DOSCREEN();
    if (COMMANDLOOP())
        FINISHUP();
    else
        EMPTYLISTDIALOG(ORDEX.LISTFILE);
    plat::halt(0);
}
