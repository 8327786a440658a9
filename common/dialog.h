// SPDX-License-Identifier: MIT
// Questions that both programs' start-up dialogs ask.
#pragma once
#include <stdint.h>
#include "common/pstr.h"

// Writes QUESTION (which ends in four dots), puts the cursor on the first
// dot and reads the answer, until it is a clip name (CLIPNAMEOK): a fifth
// character is refused as it is typed, fewer ask again without a word, a name DOS
// cannot use gets BOOP and a line that says so, and the question again.
// The name comes back upper case.
void ASKCLIPNAME(const char* QUESTION, PSTR<4>& NAME);
