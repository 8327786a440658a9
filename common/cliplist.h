// SPDX-License-Identifier: MIT
// The clip list file (.LST): one 67-character line per clip and CR LF.
// Columns 1-12 file name, 14-16 width, 18-20 height, 22-26 size, 28-67
// description. Shared by both programs.
#pragma once
#include <stdint.h>
#include "pstr.h"

enum { LINECHARS = 67 };

struct LISTTYPE {
    PSTR<12> FILENAME;
    int16_t WIDTH;
    int16_t HEIGHT;
    int16_t BUFFER;
    PSTR<40> DESC;
};

// The number rule: leading blanks skipped, then an optional sign and decimal
// digits, or "$" and hexadecimal digits, and nothing else; anything else is
// 0. Kept to the low 16 bits.
int16_t NUMBERFIELD(const char* S, int N);

// Reading rule: the record of one line (at most 67 characters used).
void RECORDFROMLINE(const char* LINE, int N, LISTTYPE& R);
// Writing rule: the 67 characters of a record (no line end).
void LINEFROMRECORD(const LISTTYPE& R, char* OUT67);
// PIXOR's line for a saved clip: name, corner differences, size, 40 dots;
// the 67 characters and CR LF (69 bytes).
void CLIPLINE(const char* NAME, int NAMELEN, int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, uint16_t SIZE,
              char* OUT69);

// Reads the lines of an open file by the reading rules: a line ends at CR
// (an LF right after it belongs to it), Ctrl-Z or the end of the data ends
// the file, a last line without CR LF is still read, and only the first 67
// characters of a line are kept. Empty lines are returned too (N = 0). An LF
// that does not follow a CR is an ordinary character.
struct LINEREADER {
    int16_t HANDLE;
    uint8_t BUF[256];
    int16_t POS, FILL;
    bool ATEND;  // end of data or Ctrl-Z seen
    bool FAILED; // a read failed
    void start(int16_t h);
    // false at the end of the file; otherwise the line in LINE, its length in N
    bool next(char* LINE67, int& N);
    // the next byte without taking it; -1 at the end of the file
    int peek();
};

// Opens a text file for appending: new text goes after the last byte; when
// one of the last 128 bytes is a Ctrl-Z, the file is cut at the first such
// byte and new text starts there (a cut that does not take is a failure).
// Returns the handle or a negative result.
int16_t APPENDOPEN(const char* PATH);
