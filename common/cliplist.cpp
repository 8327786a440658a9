// SPDX-License-Identifier: MIT
// The clip list line: reading and writing rules, PIXOR's append form, the
// line reader and opening for appending.
#include "common/cliplist.h"
#include "common/diskwrite.h"
#include "platform/platform.h"

namespace {

enum { CTRLZ = 0x1A, CR = 13, LF = 10 };

// The fields by their names in the header.
enum {
    NAMECOL = LINENAMECOL,
    NAMEWIDTH = LINENAMEWIDTH,
    WIDTHCOL = LINEWIDTHCOL,
    WIDTHWIDTH = LINEWIDTHWIDTH,
    HEIGHTCOL = LINEHEIGHTCOL,
    HEIGHTWIDTH = LINEHEIGHTWIDTH,
    SIZECOL = LINESIZECOL,
    SIZEWIDTH = LINESIZEWIDTH,
    DESCCOL = LINEDESCCOL,
    DESCWIDTH = LINEDESCWIDTH,
};

int hexdigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Puts the decimal text of V into LINE so that it ends at column LASTCOL.
// Text wider than the field runs into the separator before it, never
// further: a wider number keeps its last FIELD + 1 characters.
void placenumber(char* LINE, int32_t V, int LASTCOL, int FIELD)
{
    uint32_t U = V < 0 ? 0u - (uint32_t)V : (uint32_t)V;
    const int FIRST = LASTCOL - FIELD; // the separator's column
    int COL = LASTCOL;
    do {
        LINE[COL--] = (char)('0' + U % 10);
        U /= 10;
    } while (U != 0 && COL >= FIRST);
    if (V < 0 && COL >= FIRST) LINE[COL] = '-';
}

// The part of a field that lies on a line of N characters.
int fieldlength(int N, int COL, int WIDTH)
{
    int n = N - COL;
    if (n < 0) return 0;
    return n < WIDTH ? n : WIDTH;
}

} // namespace

int16_t NUMBERFIELD(const char* S, int N)
{
    int i = 0;
    while (i < N && S[i] == ' ') ++i;
    if (i >= N) return 0;
    uint32_t v = 0;
    if (S[i] == '$') {
        ++i;
        if (i >= N) return 0;
        for (; i < N; ++i) {
            int d = hexdigit(S[i]);
            if (d < 0) return 0;
            v = v * 16 + (uint32_t)d;
        }
        return (int16_t)(uint16_t)v;
    }
    bool negative = false;
    if (S[i] == '+' || S[i] == '-') {
        negative = S[i] == '-';
        ++i;
        if (i >= N) return 0;
    }
    for (; i < N; ++i) {
        if (S[i] < '0' || S[i] > '9') return 0;
        v = v * 10 + (uint32_t)(S[i] - '0');
    }
    if (negative) v = 0u - v;
    return (int16_t)(uint16_t)v;
}

void RECORDFROMLINE(const char* LINE, int N, LISTTYPE& R)
{
    if (N > LINECHARS) N = LINECHARS;
    if (N < 0) N = 0;
    R.FILENAME.assign(LINE + NAMECOL, fieldlength(N, NAMECOL, NAMEWIDTH));
    R.WIDTH = NUMBERFIELD(LINE + WIDTHCOL, fieldlength(N, WIDTHCOL, WIDTHWIDTH));
    R.HEIGHT = NUMBERFIELD(LINE + HEIGHTCOL, fieldlength(N, HEIGHTCOL, HEIGHTWIDTH));
    R.BUFFER = NUMBERFIELD(LINE + SIZECOL, fieldlength(N, SIZECOL, SIZEWIDTH));
    R.DESC.assign(LINE + DESCCOL, fieldlength(N, DESCCOL, DESCWIDTH));
}

// The text of a line: 67 blanks, the name from column 1, and the
// description from column 28, or 40 full stops when DESC is null (PIXOR's
// line). The numbers go in with placenumber.
__attribute__((always_inline)) static inline void FILLTEXT(char* OUT67, const char* NAME, int NAMELEN, const char* DESC,
                                                           int DESCLEN)
{
    for (int i = 0; i < LINECHARS; ++i) OUT67[i] = ' ';
    if (NAMELEN > NAMEWIDTH) NAMELEN = NAMEWIDTH;
    for (int i = 0; i < NAMELEN; ++i) OUT67[NAMECOL + i] = NAME[i];
    if (DESCLEN > DESCWIDTH) DESCLEN = DESCWIDTH;
    for (int i = 0; i < DESCLEN; ++i) OUT67[DESCCOL + i] = DESC ? DESC[i] : '.';
}

void LINEFROMRECORD(const LISTTYPE& R, char* OUT67)
{
    FILLTEXT(OUT67, R.FILENAME.S, R.FILENAME.LEN, R.DESC.S, R.DESC.LEN);
    placenumber(OUT67, R.WIDTH, WIDTHCOL + WIDTHWIDTH - 1, WIDTHWIDTH);
    placenumber(OUT67, R.HEIGHT, HEIGHTCOL + HEIGHTWIDTH - 1, HEIGHTWIDTH);
    placenumber(OUT67, R.BUFFER, SIZECOL + SIZEWIDTH - 1, SIZEWIDTH);
}

// A record's line with the numbers of a rectangle and 40 full stops: the
// writing rule, as LINEFROMRECORD has it.
void CLIPLINE(const char* NAME, int NAMELEN, int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, uint16_t SIZE, char* OUT69)
{
    FILLTEXT(OUT69, NAME, NAMELEN, nullptr, DESCWIDTH);
    placenumber(OUT69, (int16_t)(X2 - X1), WIDTHCOL + WIDTHWIDTH - 1, WIDTHWIDTH);
    placenumber(OUT69, (int16_t)(Y2 - Y1), HEIGHTCOL + HEIGHTWIDTH - 1, HEIGHTWIDTH);
    placenumber(OUT69, SIZE, SIZECOL + SIZEWIDTH - 1, SIZEWIDTH);
    OUT69[LINECHARS] = CR;
    OUT69[LINECHARS + 1] = LF;
}

// ---- line reader ------------------------------------------------------------

void LINEREADER::start(int16_t h)
{
    HANDLE = h;
    POS = 0;
    FILL = 0;
    BASE = 0;
    TEXTEND = 0;
    NULCOLUMN = 0;
    ENDED = false;
    ATEND = false;
    FAILED = false;
}

// The next text byte without taking it, -1 at the end of the file (end of
// data or a failed read). Ctrl-Z bytes are passed over.
int LINEREADER::peek()
{
    for (;;) {
        if (ATEND) return -1;
        if (POS >= FILL) {
            int32_t r = plat::f_read(HANDLE, BUF, sizeof BUF);
            BASE += FILL;
            POS = 0;
            FILL = 0;
            if (r < 0) FAILED = true;
            if (r <= 0) {
                ATEND = true;
                return -1;
            }
            FILL = (int16_t)r;
        }
        if (BUF[POS] != CTRLZ) return BUF[POS];
        ++POS;
    }
}

bool LINEREADER::next(char* LINE67, int& N)
{
    N = 0;
    NULCOLUMN = 0;
    ENDED = false;
    if (peek() < 0) return false;
    for (int column = 1;; ++column) {
        int c = peek();
        if (c < 0) return true; // last line without a line end
        ++POS;
        TEXTEND = offset();
        if (c == CR || c == LF) {
            if (c == CR && peek() == LF) {
                ++POS;
                TEXTEND = offset();
            }
            ENDED = true;
            return true;
        }
        if (c == 0 && NULCOLUMN == 0) NULCOLUMN = (int16_t)column;
        if (N < LINECHARS) LINE67[N++] = (char)c;
    }
}

bool NAMERUNSON(const char* LINE, int N)
{
    if (N <= NAMEWIDTH) return false;
    const char c = LINE[NAMEWIDTH];
    return c != ' ' && c != '-' && !(c >= '0' && c <= '9');
}

// ---- opening for appending ------------------------------------------------------

int16_t APPENDOPEN(const char* PATH, bool* UNENDED)
{
    int16_t h = plat::f_open(PATH, plat::OPEN_READWRITE);
    if (h == -plat::ERR_NOFILE) h = plat::f_create_new(PATH);
    if (h < 0) return h;
    // Back from the end over the Ctrl-Z bytes to the last text byte, a byte
    // at a time (the run is short); reading it leaves the file after it.
    const int32_t size = plat::f_seek(h, 0, plat::SEEK_FROM_END);
    int32_t end = size, r = size;
    uint8_t last = LF; // no text: no line end needed
    while (r >= 0 && end > 0) {
        r = plat::f_seek(h, end - 1, plat::SEEK_FROM_START);
        if (r >= 0 && plat::f_read(h, &last, 1) != 1) r = -1;
        if (r < 0 || last != CTRLZ) break;
        --end;
        last = LF;
    }
    *UNENDED = last != CR && last != LF;
    if (r >= 0 && end < size) {
        r = plat::f_seek(h, end, plat::SEEK_FROM_START);
        if (r >= 0 && !CUTFILE(h)) r = -1;
    }
    if (r < 0) {
        plat::f_close(h);
        return (int16_t)r;
    }
    return h;
}
