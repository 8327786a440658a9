// SPDX-License-Identifier: MIT
// The commands on the highlighted entry: View, Describe, Rename, Erase.
#include "ordex/commands.h"
#include "common/clipfile.h"
#include "common/console.h"
#include "common/dosname.h"
#include "common/zul.h"
#include "ordex/screen.h"
#include "ordex/worklist.h"
#include "common/yesno.h"
#include "common/variant.h"
#include "common/textout.h"
#include "common/lineinput.h"

static LISTTYPE& CURRENT() { return ORDEX.LIST[ORDEX.PAGE * PAGELINES + ORDEX.ELEMENT]; }
static int16_t CURRENTINDEX();

static int16_t ROW() { return ORDEX.ELEMENT + SCREENOFFSET; }

static int16_t CURRENTINDEX() { return ORDEX.PAGE * PAGELINES + ORDEX.ELEMENT; }

// The highlighted entry is to be saved in list form.
static void CURRENTCHANGED()
{
    ORDEX.ORIGIN[CURRENTINDEX()] |= CHANGEDENTRY;
    ORDEX.FILECHANGED = true;
}

// A name an entry may open, rename or delete: a bare name in the list's
// directory that is not the list file itself.
static bool CLIPNAMEUSABLE(const PSTR<12>& NAME)
{
    return BARENAME(NAME) && !SAMEFILE(NAME.S, NAME.LEN, LISTNAME(), 8);
}

// True when an entry other than the highlighted one, or a line past the
// held entries, names the file NAME.
static bool NAMEDELSEWHERE(const PSTR<12>& NAME)
{
    for (int16_t I = 1; I <= ORDEX.LISTMAX; ++I)
        if (I != CURRENTINDEX() && SAMEFILE(ORDEX.LIST[I].FILENAME, NAME)) return true;
    return NAMEDINTAIL(NAME);
}

static void PUTBLANKS(int N)
{
    for (int i = 0; i < N; ++i) plat::con_put(' ');
}

// BOOP, then TEXT and TAIL at MESSAGECOL of the entry's row in white on
// BACKGROUND, until a key is pressed (the whole key, so that none of it is
// taken as a command); the line is drawn highlighted again.
static void ROWMESSAGE(const char* TEXT, uint8_t BACKGROUND, const char* TAIL = "")
{
    BOOP();
    TEXTCOLOR(BRIGHTTEXT);
    TEXTBACKGROUND(BACKGROUND);
    MARKLINE(ORDEX.ELEMENT);
    GOTOXY(MESSAGECOL, ROW());
    WRITE(TEXT);
    WRITE(TAIL);
    BLANKSTO(ROWEND);
    GETKEY();
    EMPHASIZE(ORDEX.ELEMENT);
}

// The clip is drawn as it is read, a band of rows at a time; the screen
// changes only when the header is valid and the file holds every byte it
// announces. A read or close that fails all the same ends in the
// unreadable-file message on the list screen.
// A save that failed, and why: the disk, or no spare name left beside the list.
static void NOTSAVED(const char* TAIL)
{
    ROWMESSAGE(ORDEX.NAMESTAKEN ? "List not saved (.$$n taken)" : "List not saved (disk full?)", REFUSEDBACK, TAIL);
}

void VIEW()
{
    LISTTYPE& E = CURRENT();
    int16_t H = -1;
    if (CLIPNAMEUSABLE(E.FILENAME)) {
        char PATH[PATHSIZE];
        CLIPPATH(ORDEX.FILEPATH.S, E.FILENAME.S, E.FILENAME.LEN, PATH);
        H = plat::f_open(PATH, plat::OPEN_READ);
    }
    if (H < 0) {
        DELETELISTENTRY();
        return;
    }
    uint16_t W, HT;
    bool OK = READFULL(H, PICBUFF, PICHEADER) == PICHEADER && PICTUREHEADER(PICBUFF, &W, &HT) &&
        plat::f_seek(H, 0, plat::SEEK_FROM_END) >= (int32_t)SIZEOFIMAGE(W, HT) &&
        plat::f_seek(H, PICHEADER, plat::SEEK_FROM_START) == PICHEADER;
    const bool SHOWN = OK;
    if (OK) {
        SETCRTMODE(9, true);
        const uint16_t ROWBYTES = (uint16_t)((W + 1) / 2);
        const uint16_t BAND = (uint16_t)(BANDBYTES / ROWBYTES);
        for (uint16_t Y = 0; OK && Y < HT; Y = (uint16_t)(Y + BAND)) {
            const uint16_t ROWS = HT - Y < BAND ? (uint16_t)(HT - Y) : BAND;
            const uint16_t N = (uint16_t)(ROWS * ROWBYTES);
            OK = READFULL(H, PICBUFF + PICHEADER, N) == N;
            PICBUFF[0] = (uint8_t)(4 * W);
            PICBUFF[1] = (uint8_t)((4 * W) >> 8);
            PICBUFF[2] = (uint8_t)ROWS;
            PICBUFF[3] = 0;
            if (OK) PUTPIC(PICBUFF, 0, (int16_t)Y);
        }
    }
    if (!plat::f_close(H)) OK = false;
    if (OK) CONFIRM();
    if (SHOWN) {
        SETCRTMODE(3, true);
        DOSCREEN();
    }
    if (!OK) ROWMESSAGE("File format unreadable -- suggest you Erase it.  ", UNREADABLEBACK);
}

void DESCRIBEFILE()
{
    GOTOXY(DESCCOL, ROW());
    TEXTBACKGROUND(FIELDBACK);
    TEXTCOLOR(BRIGHTTEXT);
    CURSOR(true);
    PUTBLANKS(DESCWIDTH);
    GOTOXY(DESCCOL, ROW());
    PSTR<40> TEXT;
    READLINE(TEXT);
    if (!TEXT.empty()) {
        CURRENT().DESC.assign(TEXT);
        CURRENTCHANGED();
    }
    GOTOXY(DESCCOL, ROW());
    TEXTBACKGROUND(SCREENBACK);
    plat::con_clr_eol();
    CURSOR(false);
    EMPHASIZE(ORDEX.ELEMENT);
}

// The new name must be a valid DOS name, so that the list names exactly the
// file on the disk; one without an extension gets .GRA. A name refused is
// asked for again, Enter alone leaves it. The list is saved at once, and when
// that fails the file gets its old name back.
void RENAMEFILE()
{
    for (;;) {
        GOTOXY(NAMECOL, ROW());
        TEXTBACKGROUND(FIELDBACK);
        TEXTCOLOR(BRIGHTTEXT);
        CURSOR(true);
        PUTBLANKS(NAMEWIDTH);
        GOTOXY(NAMECOL, ROW());
        PSTR<12> NEWNAME;
        READLINE(NEWNAME);
        CURSOR(false);
        NEWNAME.LEN = (uint8_t)NEWNAME.trimmed_size();
        NEWNAME.S[NEWNAME.LEN] = 0;
        if (NEWNAME.empty()) {
            EMPHASIZE(ORDEX.ELEMENT);
            return;
        }
        const char* DOT = NEWNAME.S;
        while (*DOT && *DOT != '.') ++DOT;
        if (!*DOT) {
            char WITHGRA[17];
            CLIPPATH(NEWNAME.S, ".GRA", 4, WITHGRA);
            NEWNAME.assign(WITHGRA, NEWNAME.LEN + 4);
        }
        NEWNAME.upcase();
        LISTTYPE& E = CURRENT();
        const int OLDLEN = E.FILENAME.trimmed_size();
        char FROM[PATHSIZE], TO[PATHSIZE];
        CLIPPATH(ORDEX.FILEPATH.S, E.FILENAME.S, E.FILENAME.LEN, FROM);
        CLIPPATH(ORDEX.FILEPATH.S, NEWNAME.S, NEWNAME.LEN, TO);
        if (!DOSFILENAME(NEWNAME)) {
            ROWMESSAGE("Not a valid DOS file name -- nothing renamed.  ", REFUSEDBACK);
        } else if (!CLIPNAMEUSABLE(E.FILENAME) || !EXISTS(FROM)) {
            ROWMESSAGE("File not found -- nothing renamed.  ", REFUSEDBACK);
            return;
        } else if (OLDLEN == NEWNAME.LEN && SAMENAME(E.FILENAME.S, NEWNAME.S, OLDLEN)) {
            EMPHASIZE(ORDEX.ELEMENT); // the same name: nothing to do
            return;
        } else if (EXISTS(TO)) {
            ROWMESSAGE("That name is taken -- nothing renamed.  ", REFUSEDBACK);
        } else if (!CLIPNAMEUSABLE(NEWNAME) || NAMEDELSEWHERE(NEWNAME)) {
            ROWMESSAGE("Another entry has that name -- nothing renamed.  ", REFUSEDBACK);
        } else {
            if (!plat::f_rename(FROM, TO)) {
                ROWMESSAGE("The disk refused the rename -- nothing renamed.  ", REFUSEDBACK);
            } else {
                const PSTR<12> OLDNAME = E.FILENAME;
                const bool WASCHANGED = ORDEX.FILECHANGED;
                const uint16_t WASAT = ORDEX.ORIGIN[CURRENTINDEX()];
                E.FILENAME.assign(NEWNAME);
                CURRENTCHANGED();
                if (SAVELIST()) {
                    EMPHASIZE(ORDEX.ELEMENT);
                } else if (plat::f_rename(TO, FROM)) {
                    E.FILENAME = OLDNAME;
                    ORDEX.ORIGIN[CURRENTINDEX()] = WASAT;
                    ORDEX.FILECHANGED = WASCHANGED;
                    NOTSAVED(" -- nothing renamed.  ");
                } else {
                    ORDEX.FILECHANGED = true;
                    NOTSAVED(" -- renamed, save on quitting.  ");
                }
            }
            return;
        }
    }
}

// The list without the entry is saved before the file is deleted, so that
// the list never names a file that is gone; a file that cannot be deleted
// keeps its entry.
void ERASEFILE()
{
    TEXTCOLOR(BRIGHTTEXT);
    TEXTBACKGROUND(ERASEBACK);
    MARKLINE(ORDEX.ELEMENT);
    YNPROMPT P = {"Erase this file?    ", YNHIGHLIGHTED, true, true, ERASEPROMPTCOL, ROW()};
    if (YESNO(P) == 'N') {
        EMPHASIZE(ORDEX.ELEMENT);
        return;
    }
    LISTTYPE& E = CURRENT();
    char PATH[PATHSIZE];
    CLIPPATH(ORDEX.FILEPATH.S, E.FILENAME.S, E.FILENAME.LEN, PATH);
    if (!CLIPNAMEUSABLE(E.FILENAME) || !EXISTS(PATH)) {
        DELETELISTENTRY();
        if (ORDEX.LISTMAX > 0) EMPHASIZE(ORDEX.ELEMENT); // else the command loop takes over
        return;
    }
    // A file another line or another list of the folder still names stays:
    // only the entry goes.
    char OTHER[13];
    const bool HERE = NAMEDELSEWHERE(E.FILENAME);
    if (HERE || NAMEDBYOTHERLIST(E.FILENAME, OTHER)) {
        if (!SAVELIST(CURRENTINDEX())) {
            NOTSAVED(" -- nothing erased.  ");
            return;
        }
        if (HERE)
            ROWMESSAGE("Another entry names this file: it stays, the entry goes.  ", KEPTBACK);
        else
            ROWMESSAGE(OTHER, KEPTBACK, " names this file too: it stays, the entry goes.  ");
        DROPFROMLIST();
        DOSCREEN();
        return;
    }
    if (!WRITABLE(PATH)) {
        ROWMESSAGE("This file cannot be erased (read-only?) -- entry kept.  ", REFUSEDBACK);
        return;
    }
    if (!SAVELIST(CURRENTINDEX())) {
        NOTSAVED(" -- nothing erased.  ");
        return;
    }
    if (!plat::f_delete(PATH)) {
        if (!SAVELIST()) ORDEX.FILECHANGED = true; // the file stays: so does its line
        ROWMESSAGE("The file could not be erased -- entry kept.  ", REFUSEDBACK);
        return;
    }
    DROPFROMLIST();
    DOSCREEN();
}

void DELETELISTENTRY()
{
    BOOP();
    TEXTCOLOR(BRIGHTTEXT);
    TEXTBACKGROUND(MISSINGBACK);
    MARKLINE(ORDEX.ELEMENT);
    YNPROMPT P = {"File not found -- delete this entry?  ", YNHIGHLIGHTED, true, true, MESSAGECOL, ROW()};
    if (YESNO(P) == 'N')
        EMPHASIZE(ORDEX.ELEMENT);
    else
        DECREASELIST();
}

void DECREASELIST()
{
    ORDEX.FILECHANGED = true;
    DROPFROMLIST();
    DOSCREEN();
}

void DROPFROMLIST()
{
    int16_t I = ORDEX.PAGE * PAGELINES + ORDEX.ELEMENT;
    for (int16_t J = I; J <= ORDEX.LISTMAX - 1; ++J) {
        ORDEX.LIST[J] = ORDEX.LIST[J + 1];
        ORDEX.ORIGIN[J] = ORDEX.ORIGIN[J + 1];
    }
    --ORDEX.LISTMAX;
    if (ORDEX.LISTMAX == ORDEX.PAGEMAX * PAGELINES) --ORDEX.PAGEMAX;
    if (ORDEX.ELEMENT == ORDEX.SCREENCOUNT) --ORDEX.ELEMENT;
    if (ORDEX.ELEMENT == 0) {
        --ORDEX.PAGE;
        ORDEX.ELEMENT = 1;
    }
}
