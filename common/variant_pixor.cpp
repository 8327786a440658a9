// SPDX-License-Identifier: MIT
// PIXOR's variant of the shared code: PUTPIC draws by XOR (the cross-hair is
// drawn and taken away the same way), BOX in light blue, light grey after it.
#include "common/variant.h"
#include "common/tgraph50.h"

const uint8_t BOXFRAMECOLOR = 9;
const bool BOXENDSGREY = true;

void PUTPIC(const uint8_t* BUFFER, int16_t X, int16_t Y) { PUTPICXOR(BUFFER, X, Y); }
