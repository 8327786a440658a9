// SPDX-License-Identifier: MIT
// The pop-up: on the hot key, over a Mode 9 screen, mark a rectangle (or
// take the last one again with D), save it as the next numbered .GRA and
// append its line to the .LST; or R, to remove PIXOR. Nothing is written on
// the screen; sounds tell the outcome.
#include "pixor/pixor.h"
#include "common/cliplist.h"
#include "common/console.h"
#include "common/diskwrite.h"
#include "common/zul.h"
#include "platform/tsr.h"

namespace {

// The next clip number's text into CLIPNUMBERTEXT; the number is used up.
void TAKENUMBER()
{
    NUMBERTEXT(PIX.CLIPNUMBERTEXT, PIX.CLIPNUMBER);
    PIX.CLIPNUMBER = (int16_t)(PIX.CLIPNUMBER + 1);
}

// Saves the remembered rectangle: the next free number, the image file,
// the list line; false on any failure. The list is opened first (made
// anew when it is gone), so that a list that cannot be opened leaves no
// image; the image is made only as a new file, never over one that exists:
// a number whose file is there is passed over; the disk must have room for
// both image and line before either is written; the image goes to its file
// straight from the screen, a piece of rows at a time; an image that could
// not be created, written in full or closed is deleted and gets no line; a
// line that could not be written in full is cut off again. A clip that
// fails gives its number back.
bool SAVECLIP()
{
    // One buffer for the list's path, then the image's, then the list line
    // (after a CR LF that ends an unended last line): the pop-up's stack
    // stays small.
    char buf[2 + LINECHARS + 2];
    char* const path = buf;
    CLIPBASEPATH(path, ".LST"); // the clip list file, as bound at installation
    bool unended;
    const int16_t list = APPENDOPEN(path, &unended);
    if (list < 0) return false; // no number used
    TAKENUMBER();
    char name[13];
    int n;
    int16_t image;
    for (;;) {
        n = (int)(APPENDTEXT(APPENDTEXT(APPENDTEXT(name, PIX.CLIPNAME.S), PIX.CLIPNUMBERTEXT.S), ".GRA") - name);
        CLIPBASEPATH(path, name + 4);
        image = plat::f_create_new(path);
        if (image != -plat::ERR_EXISTS) break;
        TAKENUMBER();
        if (PIX.CLIPNUMBER > LASTNUMBER) break; // none left: LASTNUMBER once the failure gives one back
    }

    const uint16_t size = (uint16_t)CLIPSIZE(PIX.X1, PIX.Y1, PIX.X2, PIX.Y2);
    const char* line = buf + 2;
    const uint16_t linebytes = unended ? sizeof buf : sizeof buf - 2;
    bool saved = false;
    if (image >= 0) {
        // Room for the image and the line, asked for before either is
        // written; with it the writes below need no check of their own.
        uint32_t forimage, forline, free, free2;
        bool room = true;
        if (ROOMFOR(image, size, &forimage, &free) && ROOMFOR(list, linebytes, &forline, &free2))
            room = forimage + forline <= free;
        const bool written = room && STREAMPIC(image, PIX.X1, PIX.Y1, PIX.X2, PIX.Y2);
        saved = plat::f_close(image) && written;
        if (!saved) plat::f_delete(path);
    }
    if (saved) {
        CLIPLINE(name, n, PIX.X1, PIX.Y1, PIX.X2, PIX.Y2, size, buf + 2);
        if (unended) {
            buf[0] = '\r';
            buf[1] = '\n';
            line = buf;
        }
        const int32_t at = plat::f_seek(list, 0, plat::SEEK_FROM_CURRENT);
        if (at < 0 || plat::f_write(list, line, linebytes) != (int32_t)linebytes) {
            if (at >= 0 && plat::f_seek(list, at, plat::SEEK_FROM_START) == at) CUTFILE(list);
            saved = false;
        }
    }
    if (!plat::f_close(list)) saved = false;
    // a failed clip gives its number back, as Esc does; a number whose file
    // was there stays passed over
    if (!saved) PIX.CLIPNUMBER = (int16_t)(PIX.CLIPNUMBER - 1);
    return saved;
}

} // namespace

bool STREAMPIC(int16_t H, int16_t X1, int16_t Y1, int16_t X2, int16_t Y2)
{
    uint8_t* const STREAM = tsr::spare_area();
    const uint16_t ROWBYTES = (uint16_t)((X2 - X1 + 2) / 2);
    const int16_t ROWS = (int16_t)((STREAMBYTES - 4) / ROWBYTES); // per piece
    uint16_t from = 0;                                            // 4 after the first piece: its header is not written
    for (int16_t Y = Y1; Y <= Y2; Y = (int16_t)(Y + ROWS)) {
        const int16_t LAST = Y2 - Y < ROWS ? Y2 : (int16_t)(Y + ROWS - 1);
        GETPIC(STREAM, X1, Y, X2, LAST);
        if (from == 0) { // the first piece carries the whole picture's header
            const uint16_t HEIGHT = (uint16_t)(Y2 - Y1 + 1);
            STREAM[2] = (uint8_t)HEIGHT;
            STREAM[3] = (uint8_t)(HEIGHT >> 8);
        }
        const uint16_t N = (uint16_t)(4 + (LAST - Y + 1) * ROWBYTES - from);
        if (plat::f_write(H, STREAM + from, N) != N) return false;
        from = 4;
    }
    return true;
}

char* APPENDTEXT(char* TO, const char* FROM)
{
    while ((*TO = *FROM++) != 0) ++TO;
    return TO;
}

char* CLIPBASEPATH(char* PATH, const char* TAIL)
{
    return APPENDTEXT(APPENDTEXT(APPENDTEXT(PATH, PIX.DIRPREFIX.S), PIX.CLIPNAME.S), TAIL);
}

void NUMBERTEXT(PSTR<4>& T, int16_t N)
{
    char* const END = T.S + 4;
    char* P = END;
    uint16_t U = (uint16_t)N;
    do {
        *--P = (char)('0' + U % 10);
        U = (uint16_t)(U / 10);
    } while (U != 0);
    T.LEN = (uint8_t)(END - P);
    for (int I = 0; I < T.LEN; ++I) T.S[I] = P[I];
    T.S[T.LEN] = 0;
}

char CLIPSCREEN()
{
    PIX.CROSSHAIR.X = 160;
    PIX.CROSSHAIR.Y = 100;
    const char K = MOVECROSSHAIR(PIX.CROSSHAIR.X, PIX.CROSSHAIR.Y, nullptr);
    if (K == 'R' || K == 'E') return K;
    CHIRP();
    if (K == 'D') {
        CHIRP();
    } else {
        PIX.FIRST = PIX.CROSSHAIR;
        const char K2 = MOVECROSSHAIR(PIX.CROSSHAIR.X, PIX.CROSSHAIR.Y, &PIX.FIRST);
        if (K2 == 'R' || K2 == 'E') return K2;
        CHIRP();
        PIX.X1 = PIX.FIRST.X;
        PIX.Y1 = PIX.FIRST.Y;
        PIX.X2 = PIX.CROSSHAIR.X;
        PIX.Y2 = PIX.CROSSHAIR.Y;
    }
    if (!SAVECLIP()) tsr::darkened(BOOP); // one BOOP for any failure, the screen dark meanwhile
    return ' ';
}

void POPUP()
{
    if (!PIX.READY || GETCRTMODE() != 9 || PIX.CLIPNUMBER >= LASTNUMBER) {
        tsr::error_beep();
        return;
    }
    // R: the copy goes at the next free clock tick, and nothing is drawn
    // over the interrupted program's screen; a chirp says it was heard.
    if (CLIPSCREEN() == 'R') {
        CHIRP();
        tsr::release(PIX.TSRNUMBER);
    }
}
