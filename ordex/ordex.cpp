// ORDEX start-up, setup dialog, command loop and exit routine.
#include "ordex/ordex.h"
#include "common/console.h"
#include "common/dialog.h"
#include "common/zul.h"

LISTTYPE LIST[LISTSIZE + 1];
int16_t LISTMAX;
int16_t PAGE;
int16_t PAGEMAX;
int16_t ELEMENT;
int16_t SCREENCOUNT;
bool FILECHANGED;
bool FINISHED;
PSTR<4> FILENAME4;
PSTR<60> FILEPATH;
int16_t FTEXT;
PSTR<67> LINE;
int16_t CODE;
uint32_t LOADEDLENGTH;
uint32_t LOADEDHASH;
int16_t ACTION;
char CH;
plat::exitproc EXITSAVE;
const char VERSION[] = "1.01";
uint8_t PICBUFF[PICTUREBYTES];

// ---- paths ------------------------------------------------------------------

static char* PUTTEXT(char* OUT, const char* S, int N)
{
    for (int i = 0; i < N; ++i) *OUT++ = S[i];
    return OUT;
}

void CLIPPATH(const char* NAME, int N, char* OUT)
{
    while (N > 0 && NAME[N - 1] == ' ') --N;
    OUT = PUTTEXT(OUT, FILEPATH.S, FILEPATH.LEN);
    OUT = PUTTEXT(OUT, NAME, N);
    *OUT = 0;
}

void LISTPATH(const char* EXT, char* OUT)
{
    OUT = PUTTEXT(OUT, FILEPATH.S, FILEPATH.LEN);
    OUT = PUTTEXT(OUT, FILENAME4.S, FILENAME4.LEN);
    while (*EXT) *OUT++ = *EXT++;
    *OUT = 0;
}

// ---- start-up -----------------------------------------------------------------

// The only option is /T; an option ORDEX does not know gets the usage line
// and exit code 1, before anything else happens. Words that are no options
// are not read.
static void CHECKOPTIONS()
{
    int LEN = 0;
    const char* T = plat::command_tail(&LEN);
    for (int I = 0; I < LEN;) {
        while (I < LEN && (uint8_t)T[I] <= ' ') ++I;
        const int START = I;
        while (I < LEN && (uint8_t)T[I] > ' ') ++I;
        if (I == START || T[START] != '/') continue;
        if (I - START == 2 && (T[START + 1] == 'T' || T[START + 1] == 't')) continue;
        WRITE("Usage: ORDEX [/T]   (/T: skip the test for a Tandy 1000)");
        WRITELN();
        plat::halt(1);
    }
}

static void MACHINECHECK()
{
    CURSOR(false);
    BOX("ORDEX will work only on a Tandy 1000");
    WRITELN();
    TEXTCOLOR(7);
    WRITE("I can't identify this computer.");
    WRITELN();
    YNPROMPT P = { "Is it a Tandy 1000?   ", YNPLAIN, false, false, 1, 6 };
    char ANSWER = YESNO(P);
    WRITELN();
    CURSOR(true);
    if (ANSWER == 'N') plat::halt(0);
}

void ADEQUATEMEMORY()
{
    uint16_t PARAS = 0;
    if (plat::mem_alloc(0xAFFF, &PARAS)) PARAS = 0xAFFF;
    uint32_t BYTES = (uint32_t)PARAS * 16;
    if (BYTES >= 16384) return;
    BOX("ORDEX Memory Problem");
    WRITELN();
    TEXTCOLOR(7);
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

void SETUP()
{
    PSTR<255> TITLE;
    TITLE.assign("ORDEX ");
    TITLE.append(VERSION);
    BOX(TITLE);
    TEXTCOLOR(7);
    WRITELN();
    for (;;) {
        ASKCLIPNAME("Four letter name for the clip list? ....", FILENAME4);
        WRITE("  [Optional] full pathname to ");
        WRITE(FILENAME4);
        WRITE("? ");
        char ANSWER[128];
        FILEPATH.assign(ANSWER, READLINERAW(ANSWER, FILEPATH.capacity() - 1));   // and the backslash
        if (!FILEPATH.empty()) {
            if (FILEPATH.S[FILEPATH.LEN - 1] != '\\') FILEPATH.append('\\');
            FILEPATH.upcase();
        }
        char PATH[PATHSIZE];
        LISTPATH(".LST", PATH);
        FTEXT = plat::f_open(PATH, plat::OPEN_READ);
        if (FTEXT >= 0) return;
        WRITELN();
        WRITE("Disk error.  File or pathname invalid?");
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
    "     ORDEX 1.01                ",
    "     Write down what you did   ",
    "     and the error number.     ",
    "                               ",
};

void CONTROLBREAK()
{
    // The program is ending: a second Ctrl-Break must not cut the save short.
    plat::break_check(false);
    if (!FINISHED && !plat::error_pending() && FILECHANGED) {
        SETCRTMODE(3, true);
        BOX("ORDEX  -- List file has been changed.");
        TEXTCOLOR(7);
        YNPROMPT P = { "Save the list file?   ", YNPLAIN, false, true, 1, 5 };
        if (YESNO(P) == 'Y') FINISHUP();
    }
    SETCRTMODE(3, true);
    TEXTCOLOR(7);
    plat::exit_proc_set(EXITSAVE);
    if (plat::error_pending()) {
        TEXTBACKGROUND(4);
        TEXTCOLOR(15);
        for (int i = 0; i < 6; ++i) {
            WRITE(NOTICE[i]);
            WRITELN();
        }
        WRITELN();
        BOOP();
    }
}

// ---- the program ------------------------------------------------------------------

static void COMMANDLOOP()
{
    for (;;) {
        while (plat::key_waiting()) CH = (char)plat::key_read();
        ACTION = GETKEY();
        switch (ACTION) {
        case KEYUP: LINEUP(); break;
        case KEYDOWN: LINEDOWN(); break;
        case KEYPGUP: PAGEUP(1); break;
        case KEYPGDN: PAGEDOWN(); break;
        case 'V': case 'v': VIEW(); break;
        case 'R': case 'r': RENAMEFILE(); break;
        case 'D': case 'd': DESCRIBEFILE(); break;
        case 'E': case 'e': ERASEFILE(); break;
        case 'Q': case 'q': case KEYESC:
            if (QUITSAVED()) return;
            DOSCREEN();
            break;
        default: break;
        }
    }
}

void program_main()
{
    // Every run starts from scratch (the host runs the program many times).
    LISTMAX = 0;
    PAGE = 0;
    PAGEMAX = 0;
    ELEMENT = 1;
    SCREENCOUNT = 0;
    FILECHANGED = false;
    FINISHED = false;
    FILENAME4.clear();
    FILEPATH.clear();
    LINE.clear();
    FTEXT = -1;
    CODE = 0;
    LOADEDLENGTH = 0;
    LOADEDHASH = 0;
    ACTION = 0;
    CH = 0;
    EXITSAVE = 0;

    CHECKOPTIONS();
    if (!SKIPMACHINECHECK() && !TANDY1000()) MACHINECHECK();
    EXITSAVE = plat::exit_proc_get();
    ADEQUATEMEMORY();
    plat::exit_proc_set(CONTROLBREAK);
    FINISHED = false;
    FILECHANGED = false;
    SETUP();
    CURSOR(false);
    CONVERTFROMASCII();
    ELEMENT = 1;
    PAGE = 0;
    DOSCREEN();
    COMMANDLOOP();
    FINISHUP();
    plat::halt(0);
}
