// SPDX-License-Identifier: MIT
// The list screen: title, header, one page of entries, the command bar, and
// the moves of the highlight. Uses the work list (an empty one is erased or
// kept here, and ORDEX ends), never the commands.
#pragma once
#include <stdint.h>
#include "ordex/state.h"

void DOSCREEN();
void MARKLINE(int16_t ELEMENT);
void EMPHASIZE(int16_t ELEMENT);
void REGULARLINE(int16_t ELEMENT);
void PAGEUP(int16_t WHICHLINE);
void PAGEDOWN();
void LINEUP();
void LINEDOWN();
