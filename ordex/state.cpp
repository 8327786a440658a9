// SPDX-License-Identifier: MIT
// ORDEX's state, the one instance.
#include "ordex/state.h"

ORDEXSTATE ORDEX;
uint8_t PICBUFF[PICHEADER + BANDBYTES];

void RESETSTATE()
{
    uint8_t* P = reinterpret_cast<uint8_t*>(&ORDEX);
    for (unsigned I = 0; I < sizeof ORDEX; ++I) P[I] = 0;
    ORDEX.LISTFILE.HANDLE = -1;
    ORDEX.ELEMENT = 1;
}
