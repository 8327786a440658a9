// SPDX-License-Identifier: MIT
// The work list and its clip list file: loading, saving, the orderly finish.
// Uses nothing else of ORDEX but its state.
#pragma once
#include <stdint.h>
#include "ordex/state.h"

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
