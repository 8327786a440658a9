// Questions that both programs' start-up dialogs ask.
#pragma once
#include <stdint.h>
#include "common/pstr.h"

// BOOP, then WHY and "  Please try again." on a line of its own.
void ASKAGAIN(const char* WHY);
// Writes QUESTION (which ends in four dots), puts the cursor on the first
// dot and reads the answer, until it is a clip name (CLIPNAMEOK): more than
// four characters are dropped, fewer ask again without a word, a name DOS
// cannot use asks again with ASKAGAIN. The name comes back upper case.
void ASKCLIPNAME(const char* QUESTION, PSTR<4>& NAME);
// Reads a directory answer into BUF (128 bytes); its length, or -1 after
// ASKAGAIN when a backslash and a file name would no longer fit behind it
// in CAPACITY characters.
int READDIRECTORY(char* BUF, int CAPACITY);
