// SPDX-License-Identifier: MIT
// Questions that both programs' start-up dialogs ask.
#pragma once
#include <stdint.h>
#include "common/pstr.h"

// Writes QUESTION (which ends in four dots), puts the cursor on the first
// dot and reads the answer (READANSWER: Esc leaves the program), until it
// is a clip name (CLIPNAMEOK): a fifth character is refused as it is typed;
// fewer, or a name DOS cannot use (a device such as NUL too), get BOOP, a
// line that says which, and the question again. The name comes back upper
// case.
void ASKCLIPNAME(const char* QUESTION, PSTR<4>& NAME);
