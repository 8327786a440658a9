// ORDEX: the work-list manager. Program-global state and its routines.
#pragma once
#include <stdint.h>
#include "common/pstr.h"
#include "common/cliplist.h"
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
// Writes the list beside the old file and puts it in the old one's place;
// false (and the old file as it was, no new file left) when that failed.
bool CONVERTTOASCII();
void FINISHUP();
// True when the clip list file still starts with exactly the bytes that were
// loaded and more has been added after them.
bool LISTFILEGROWN();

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

// ---- paths ---------------------------------------------------------------------------
enum { PATHSIZE = 80 };
// True when NAME (trailing blanks not counted) names a file in the list's
// directory and nothing else: no drive, no \ or /, not . or .., no wildcard
// or control character, and no device.
bool BARENAME(const char* NAME, int N);
template <int N> inline bool BARENAME(const PSTR<N>& S) { return BARENAME(S.S, S.LEN); }
// FILEPATH + the name without its trailing blanks, NUL-terminated.
void CLIPPATH(const char* NAME, int N, char* OUT);
// FILEPATH + FILENAME4 + EXT (".LST", ...).
void LISTPATH(const char* EXT, char* OUT);
