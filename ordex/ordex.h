// SPDX-License-Identifier: MIT
// ORDEX, the work-list manager: start-up, the setup dialog, the command loop
// and the exit routine, on the modules below. Its state is in state.h.
#pragma once
#include "ordex/commands.h"
#include "ordex/screen.h"
#include "ordex/state.h"
#include "ordex/worklist.h"

extern const char VERSION[];

void ADEQUATEMEMORY();
void SETUP();
void CONTROLBREAK();
