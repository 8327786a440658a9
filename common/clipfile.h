// SPDX-License-Identifier: MIT
// Reading a clip image file (.GRA): its 4-byte header and the picture.
#pragma once
#include <stdint.h>

// True when the header describes a picture of 1..320 pixels by 1..200 rows;
// the width in pixels is the width in bits div 4.
bool PICTUREHEADER(const uint8_t* HEADER, uint16_t* WIDTH, uint16_t* HEIGHT);

enum PICTURELOAD { PICTUREOK, PICTUREUNREADABLE, PICTURESHORT, PICTUREINVALID };

// Reads the clip image file open on H into BUFFER (room for PICTUREBYTES):
// the header, checked, then SIZEOFIMAGE(width, height) bytes from the start
// of the file, header included. Bytes beyond the picture are neither read
// nor written. The header's width is stored back in whole pixels, so that
// PUTPIC draws exactly the rows read.
PICTURELOAD READPICTURE(int16_t H, uint8_t* BUFFER);

// Reads N bytes, or fewer at the end of the file; -1 when a read failed.
int32_t READFULL(int16_t H, uint8_t* BUFFER, uint16_t N);
