// SPDX-License-Identifier: MIT
// The commands on the highlighted entry: View, Describe, Rename, Erase. They
// use the list screen and the work list.
#pragma once
#include <stdint.h>
#include "ordex/state.h"

// The picture View shows.

void VIEW();
void DESCRIBEFILE();
void RENAMEFILE();
void ERASEFILE();
void DELETELISTENTRY();
void DECREASELIST();
// Takes the highlighted entry out of the list and keeps the paging state
// consistent; DECREASELIST is this, FILECHANGED and the screen drawn anew.
void DROPFROMLIST();
