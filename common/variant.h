// SPDX-License-Identifier: MIT
// What each program's variant of the shared code defines: the file linked
// with it, variant_pixor.cpp or variant_ordex.cpp, gives these their
// program's meaning.
#pragma once
#include <stdint.h>

// BOX's colours.
extern const uint8_t BOXFRAMECOLOR; // PIXOR 9, ORDEX 10
extern const bool BOXENDSGREY;      // PIXOR: text colour 7 after the box

// Draws the picture with its top-left pixel at X, Y: by XOR in PIXOR, by
// replacement in ORDEX. Caller guarantees a valid picture lying wholly on
// the screen.
void PUTPIC(const uint8_t* BUFFER, int16_t X, int16_t Y);
