// SPDX-License-Identifier: MIT
// The clip list file (.LST): one 67-character line per clip and CR LF.
// Columns 1-12 file name, 14-16 width, 18-20 height, 22-26 size, 28-67
// description. Shared by both programs.
#pragma once
#include <stdint.h>
#include "pstr.h"

// The columns of a list line (from 0) and their widths: the one description
// of the layout that the reading and writing rules, PIXOR's line, ORDEX, and
// the scripts (e2e/cheader.py; the page's script by make web) use. A
// number ends in the last column of its field.
enum {
    LINECHARS = 67,
    LINENAMECOL = 0,
    LINENAMEWIDTH = 12,
    LINEWIDTHCOL = 13,
    LINEWIDTHWIDTH = 3,
    LINEHEIGHTCOL = 17,
    LINEHEIGHTWIDTH = 3,
    LINESIZECOL = 21,
    LINESIZEWIDTH = 5,
    LINEDESCCOL = 27,
    LINEDESCWIDTH = 40,
};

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

// Where a list's text ends, the same rule in every reader: a line ends at
// CR LF, at CR alone or at LF alone; a Ctrl-Z byte is not text wherever it
// stands (a reader skips it; a run of them at the end marks the end of the
// text), so nothing one program writes after a Ctrl-Z is hidden from the
// other.
//
// Reads the lines of an open file from its start by that rule; a last line
// without a line end is still read, and only the first 67 characters of a
// line are kept. Empty lines are returned too (N = 0).
struct LINEREADER {
    int16_t HANDLE;
    uint8_t BUF[256];
    int16_t POS, FILL;
    int32_t BASE;      // the file offset of BUF[0]
    int32_t TEXTEND;   // the offset just after the last text byte taken
    int16_t NULCOLUMN; // the column of the first NUL of the last line, 0: none
    bool ENDED;        // the last line read had a line end
    bool ATEND;        // end of data seen
    bool FAILED;       // a read failed
    void start(int16_t h);
    // false at the end of the file; otherwise the line in LINE, its length in N
    bool next(char* LINE67, int& N);
    // the next text byte without taking it; -1 at the end of the file
    int peek();
    // the file offset of the next byte to be taken
    int32_t offset() const { return BASE + POS; }
};

// A line no clip list holds, found by the same rule in ORDEX and clipkit:
// a NUL byte in it (READER.NULCOLUMN), or a file name that runs on into
// column 13, where a list line has a blank (or the first digit or minus of
// a width too wide for its three columns).
bool NAMERUNSON(const char* LINE, int N);

// Opens the clip list file for appending one line: new text goes after the
// last text byte, the run of Ctrl-Z bytes at the end cut off first (a cut
// that does not take is a failure). A list that is gone is made anew, only when
// no file of its name exists. *UNENDED: the text's last line has no line
// end, so the new line must start with CR LF. Returns the handle or a
// negative result.
int16_t APPENDOPEN(const char* PATH, bool* UNENDED);
