// SPDX-License-Identifier: MIT
// ORDEX's variant of the shared code: PUTPIC draws by replacement, BOX in
// light green, left in light green.
#include "common/variant.h"
#include "common/tgraph50.h"

const uint8_t BOXFRAMECOLOR = 10;
const bool BOXENDSGREY = false;

void PUTPIC(const uint8_t* BUFFER, int16_t X, int16_t Y) { PUTPICREPLACE(BUFFER, X, Y); }
