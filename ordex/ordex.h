// ORDEX: the work-list manager. Its routines; its state is in state.h.
#pragma once
#include <stdint.h>
#include "common/dosname.h"
#include "common/tgraph50.h"
#include "ordex/state.h"

// ---- start-up and the command loop ---------------------------------------------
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
