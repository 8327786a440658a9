// The pop-up: on the hot key, over a Mode 9 screen, mark a rectangle (or
// take the last one again with D), save it as the next numbered .GRA and
// append its line to the .LST. Nothing is written on the screen; sounds
// tell the outcome.
#include "pixor/pixor.h"
#include "common/cliplist.h"
#include "common/console.h"
#include "common/zul.h"
#include "platform/tsr.h"

namespace {

enum { LASTNUMBER = 9999 };

// Writes the picture of the remembered rectangle as the clip image file.
// False when it could not be created, written in full or closed; no part
// of the file is then left.
bool saveimage(const PSTR<62>& PATH, uint16_t SIZE)
{
    const int16_t h = plat::f_create(PATH.c_str());
    if (h < 0) return false;
    const int32_t written = plat::f_write(h, PICTURE, SIZE);
    const bool closed = plat::f_close(h);
    if (written == (int32_t)SIZE && closed) return true;
    plat::f_delete(PATH.c_str());
    return false;
}

// Appends the list line at the end of the open list. A line that could not
// be written in full is cut off again, so the list never holds part of one.
bool appendline(int16_t LIST, const char* LINE69)
{
    const int32_t at = plat::f_seek(LIST, 0, plat::SEEK_FROM_CURRENT);
    if (at < 0) return false;
    const int32_t written = plat::f_write(LIST, LINE69, LINECHARS + 2);
    if (written == LINECHARS + 2) return true;
    if (plat::f_seek(LIST, at, plat::SEEK_FROM_START) == at) plat::f_write(LIST, LINE69, 0);
    return false;
}

} // namespace

void CLIPPATH(PSTR<62>& PATH, const char* TAIL, int TAILLEN)
{
    PATH.assign(PIX.DIRPREFIX);
    PATH.append(PIX.CLIPNAME);
    PATH.append(TAIL, TAILLEN);
}

char CLIPSCREEN()
{
    const char RESULT = ' ';
    PIX.CROSSHAIR.X = 160;
    PIX.CROSSHAIR.Y = 100;
    char K = MOVECROSSHAIR(PIX.CROSSHAIR.X, PIX.CROSSHAIR.Y, nullptr);
    if (K == 'R') return 'R';
    if (K == 'D') {
        CHIRP();
        CHIRP();
    } else {
        CHIRP();
        PIX.FIRST = PIX.CROSSHAIR;
        K = MOVECROSSHAIR(PIX.CROSSHAIR.X, PIX.CROSSHAIR.Y, &PIX.FIRST);
        if (K == 'R') return 'R';
        CHIRP();
        PIX.X1 = PIX.FIRST.X;
        PIX.Y1 = PIX.FIRST.Y;
        PIX.X2 = PIX.CROSSHAIR.X;
        PIX.Y2 = PIX.CROSSHAIR.Y;
    }

    GETPIC(PICTURE, PIX.X1, PIX.Y1, PIX.X2, PIX.Y2);
    NUMBERTEXT(PIX.CLIPNUMBERTEXT, PIX.CLIPNUMBER);
    PIX.CLIPNUMBER = (int16_t)(PIX.CLIPNUMBER + 1);

    // The list first: a list that cannot be opened leaves no image behind.
    const int16_t list = APPENDOPEN(PIX.LISTFILE.c_str());
    if (list < 0) {
        BOOP();
        return RESULT;
    }

    PSTR<12> name;
    name.assign(PIX.CLIPNAME);
    name.append(PIX.CLIPNUMBERTEXT);
    name.append(".GRA");
    PSTR<62> path;
    CLIPPATH(path, name.S + PIX.CLIPNAME.LEN, name.LEN - PIX.CLIPNAME.LEN);

    const uint16_t size = (uint16_t)CLIPSIZE(PIX.X1, PIX.Y1, PIX.X2, PIX.Y2);
    if (!saveimage(path, size)) {
        plat::f_close(list);
        BOOP();
        return RESULT;
    }

    char line[LINECHARS + 2];
    CLIPLINE(name.S, name.LEN, PIX.X1, PIX.Y1, PIX.X2, PIX.Y2, size, line);
    const bool appended = appendline(list, line);
    const bool closed = plat::f_close(list);
    if (!appended || !closed) BOOP();
    return RESULT;
}

void POPUP()
{
    if (!PIX.READY || GETCRTMODE() != 9 || PIX.CLIPNUMBER >= LASTNUMBER) {
        tsr::error_beep();
        return;
    }
    if (CLIPSCREEN() == 'R') tsr::release(PIX.TSRNUMBER);
}
