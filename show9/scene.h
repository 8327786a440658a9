// SPDX-License-Identifier: MIT
// SHOW9's test scene: every colour, odd and even edges, 1-pixel detail, the
// bank interleave line by line. No text.
#pragma once
#include <stdint.h>

// Colour (0..15) of the scene at X, Y (0..319, 0..199).
uint8_t SCENEPIXEL(int16_t X, int16_t Y);

// Draws the whole scene into the Mode 9 frame buffer (the 32000 bytes shown;
// the undisplayed end of each bank is left alone).
void DRAWSCENE();
