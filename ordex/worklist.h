// SPDX-License-Identifier: MIT
// The work list and its clip list file: loading, saving, the orderly finish.
// Uses nothing else of ORDEX but its state.
#pragma once
#include <stdint.h>
#include "ordex/state.h"

// Opens the list file F.PATH (F.HANDLE, F.OPENERROR) and loads it into the
// work list with CONVERTFROMASCII; F.LOAD, returned, tells how that went.
int16_t LOADLIST(LISTFILETYPE& F);
// Loads the open list file (F.HANDLE, closed afterwards) into the work list:
// LOADED; LOADGONE when there is none; LOADUNREADABLE when a read failed;
// LOADNOTALIST when a line shows that the file is no clip list (a NUL byte,
// a file name running on into column 13; BADLINE is that line). Past
// LISTSIZE entries the lines are counted, not held (TAILSTART, TAILLINES).
enum { LOADED, LOADGONE, LOADUNREADABLE, LOADNOTALIST };
int16_t CONVERTFROMASCII(LISTFILETYPE& F);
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
// What the clip list file holds now, read again: just the text that was
// loaded (blank lines and Ctrl-Z aside), that and lines added after it,
// something else (changed by other hands), or nothing (gone).
enum { LISTASLOADED, LISTGROWN, LISTCHANGED, LISTGONE };
int16_t LISTFILESTATE(const LISTFILETYPE& F);
// True when one of the lines past the held entries names the file NAME
// (compared as DOS compares names), or when that cannot be read.
bool NAMEDINTAIL(const PSTR<12>& NAME);

// True when another .LST file of the list's directory has a line that
// names the file NAME (compared as DOS compares names), or one of them
// cannot be read; OUT13 gets that list's name.
bool NAMEDBYOTHERLIST(const PSTR<12>& NAME, char* OUT13);

// True when PATH names a file that opens for reading / for writing.
bool EXISTS(const char* PATH);
bool WRITABLE(const char* PATH);
