// SPDX-License-Identifier: MIT
// SHOW9's picture loading, shared with the host tool.
#pragma once
#include <stdint.h>

enum { LOADOK, LOADNOFILE, LOADREADERROR, LOADSHORT, LOADNOTPICTURE };

// Reads the clip image file PATH into BUFFER (PICTUREBYTES) with READPICTURE:
// a picture of 1..320 x 1..200 pixels, all of it in the file. Returns one of
// the LOAD codes; BUFFER holds a drawable picture only after LOADOK.
int LOADPICTURE(const char* PATH, uint8_t* BUFFER);
