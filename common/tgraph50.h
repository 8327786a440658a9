// SPDX-License-Identifier: MIT
// TGRAPH50: Mode 9 pictures, the video mode and the machine test.
//
// Picture buffer: 16-bit little-endian width in bits (4 x pixels) and number
// of rows, then the rows, (width + 1) div 2 bytes each, left pixel in the high
// nibble. A clip image file (.GRA) holds exactly these bytes.
#pragma once
#include <stdint.h>

enum { PICTUREBYTES = 32004 }; // a whole 320 x 200 screen with its header

// Copies the screen rectangle (X1, Y1)..(X2, Y2), both included, into BUFFER.
// Caller guarantees 0 <= X1 <= X2 <= 319 and 0 <= Y1 <= Y2 <= 199.
void GETPIC(uint8_t* BUFFER, int16_t X1, int16_t Y1, int16_t X2, int16_t Y2);

// Draws the picture with its top-left pixel at X, Y: by XOR in PIXOR, by
// replacement in ORDEX (each program links its own variant). Caller
// guarantees a valid picture lying wholly on the screen.
void PUTPIC(const uint8_t* BUFFER, int16_t X, int16_t Y);

// Both combining forms, for the variants and the tests.
void PUTPICXOR(const uint8_t* BUFFER, int16_t X, int16_t Y);
void PUTPICREPLACE(const uint8_t* BUFFER, int16_t X, int16_t Y);

uint16_t SIZEOFIMAGE(uint16_t WIDTH, uint16_t HEIGHT);
int16_t CLIPSIZE(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2);

void SETCRTMODE(int16_t MODE, bool CLEAR);
uint16_t GETCRTMODE();
bool CHECKFORTANDY();
bool TANDY1000();

// True when the first command-line parameter is exactly "/T" or "/t".
bool SKIPMACHINECHECK();
