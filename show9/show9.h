// SHOW9's picture loading, shared with the host tool.
#pragma once
#include <stdint.h>

enum { LOADOK, LOADNOFILE, LOADREADERROR, LOADSHORT, LOADNOTPICTURE };

// Reads the clip image file PATH into BUFFER (PICTUREBYTES): the header,
// checked to describe a picture of 1..320 x 1..200 pixels (width in bits a
// multiple of 4), then the whole picture. Bytes after the picture are not
// read. Returns one of the LOAD codes; BUFFER holds a drawable picture only
// after LOADOK.
int LOADPICTURE(const char* PATH, uint8_t* BUFFER);
