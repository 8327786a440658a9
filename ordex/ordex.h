// ORDEX: the work-list manager. Program-global state and its routines.
#pragma once
#include <stdint.h>
#include "common/pstr.h"
#include "common/cliplist.h"
#include "common/dosname.h"
#include "common/tgraph50.h"
#include "platform/platform.h"

enum {
    LISTSIZE = 100,       // entries a work list can hold
    SCREENOFFSET = 7,     // line n of a page is drawn on row n + 7
    PAGELINES = 10,
};

// ---- the work list (indexes 1 to LISTMAX of LIST are valid) -----------------
extern LISTTYPE LIST[LISTSIZE + 1];
extern int16_t LISTMAX;
extern int16_t PAGE;
extern int16_t PAGEMAX;
extern int16_t ELEMENT;
extern int16_t SCREENCOUNT;
extern bool FILECHANGED;
extern bool FINISHED;
extern PSTR<4> FILENAME4;
extern PSTR<60> FILEPATH;
extern int16_t FTEXT;        // the clip list file while it is being read
extern PSTR<67> LINE;
extern int16_t CODE;

// What the clip list file held when it was loaded: its length and a hash of
// those bytes. A save keeps whatever was appended after them since.
extern uint32_t LOADEDLENGTH;
extern uint32_t LOADEDHASH;

// ---- start-up and the command loop ---------------------------------------------
extern int16_t ACTION;
extern char CH;
extern plat::exitproc EXITSAVE;
extern const char VERSION[];

extern uint8_t PICBUFF[PICTUREBYTES];

void ADEQUATEMEMORY();
void SETUP();
void CONTROLBREAK();

// ---- the work list and its file ------------------------------------------------
void CONVERTFROMASCII();
// Writes the list (without entry SKIP, when given) beside the old file and
// puts it in the old one's place; false (and the old file as it was, no new
// file left) when that failed. The file then counts as the one loaded.
bool CONVERTTOASCII(int16_t SKIP = 0);
// CONVERTTOASCII; FILECHANGED is false after a save that worked.
bool SAVELIST(int16_t SKIP = 0);
// Q: true when ORDEX may end; saves a changed list, and when that fails
// says so and asks whether to leave without saving.
bool QUITSAVED();
void FINISHUP();
// True when the clip list file still starts with exactly the bytes that were
// loaded and more has been added after them.
bool LISTFILEGROWN();

// True when PATH names a file that opens for reading / for writing.
bool EXISTS(const char* PATH);
bool WRITABLE(const char* PATH);

// ---- the list screen -------------------------------------------------------------
void DOSCREEN();
void MARKLINE(int16_t ELEMENT);
void EMPHASIZE(int16_t ELEMENT);
void REGULARLINE(int16_t ELEMENT);
void PAGEUP(int16_t WHICHLINE);
void PAGEDOWN();
void LINEUP();
void LINEDOWN();

// ---- the entry commands ------------------------------------------------------------
void VIEW();
void DESCRIBEFILE();
void RENAMEFILE();
void ERASEFILE();
void DELETELISTENTRY();
void DECREASELIST();
// Takes the highlighted entry out of the list and keeps the paging state
// consistent; DECREASELIST is this, FILECHANGED and the screen drawn anew.
void REMOVEENTRY();

// ---- paths ---------------------------------------------------------------------------
enum { PATHSIZE = 80 };
// FILEPATH + the name without its trailing blanks, NUL-terminated.
void CLIPPATH(const char* NAME, int N, char* OUT);
// FILEPATH + FILENAME4 + EXT (".LST", ...).
void LISTPATH(const char* EXT, char* OUT);
