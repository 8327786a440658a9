// SPDX-License-Identifier: MIT
// TGRAPH50: Mode 9 pictures and the video mode (tgraph50.cpp). The
// machine test is in machinecheck.h, PUTPIC in variant.h.
//
// Picture buffer: 16-bit little-endian width in bits (4 x pixels) and number
// of rows, then the rows, (width + 1) div 2 bytes each, left pixel in the high
// nibble. A clip image file (.GRA) holds exactly these bytes.
#pragma once
#include <stdint.h>
#include "platform/mode9.h"

enum { PICTUREBYTES = 4 + mode9::HEIGHT * mode9::LINEBYTES }; // a whole screen with its header

// Copies the screen rectangle (X1, Y1)..(X2, Y2), both included, into BUFFER.
// Caller guarantees 0 <= X1 <= X2 <= MAXX and 0 <= Y1 <= Y2 <= MAXY.
void GETPIC(uint8_t* BUFFER, int16_t X1, int16_t Y1, int16_t X2, int16_t Y2);

// Both combining forms; PUTPIC (variant.h) is each program's choice.
void PUTPICXOR(const uint8_t* BUFFER, int16_t X, int16_t Y);
void PUTPICREPLACE(const uint8_t* BUFFER, int16_t X, int16_t Y);

uint16_t SIZEOFIMAGE(uint16_t WIDTH, uint16_t HEIGHT);
int16_t CLIPSIZE(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2);

void SETCRTMODE(int16_t MODE, bool CLEAR);
uint16_t GETCRTMODE();
