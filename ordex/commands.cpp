// The commands on the highlighted entry: View, Describe, Rename, Erase.
#include "ordex/ordex.h"
#include "common/clipfile.h"
#include "common/console.h"
#include "common/zul.h"

static LISTTYPE& CURRENT()
{
    return LIST[PAGE * PAGELINES + ELEMENT];
}

static int16_t ROW()
{
    return ELEMENT + SCREENOFFSET;
}

static void PUTBLANKS(int N)
{
    for (int i = 0; i < N; ++i) plat::con_put(' ');
}

void VIEW()
{
    LISTTYPE& E = CURRENT();
    int16_t H = -1;
    if (BARENAME(E.FILENAME)) {
        char PATH[PATHSIZE];
        CLIPPATH(E.FILENAME.S, E.FILENAME.LEN, PATH);
        H = plat::f_open(PATH, plat::OPEN_READ);
    }
    if (H < 0) {
        DELETELISTENTRY();
        return;
    }
    bool OK = READPICTURE(H, PICBUFF) == PICTUREOK;
    if (!plat::f_close(H)) OK = false;
    if (!OK) {
        BOOP();
        TEXTCOLOR(15);
        TEXTBACKGROUND(3);
        MARKLINE(ELEMENT);
        GOTOXY(14, ROW());
        WRITE("File format unreadable -- suggest you Erase it.  ");
        BLANKSTO(75);
        CH = (char)plat::key_read();
        EMPHASIZE(ELEMENT);
        return;
    }
    SETCRTMODE(9, true);
    PUTPIC(PICBUFF, 0, 0);
    CONFIRM();
    SETCRTMODE(3, true);
    DOSCREEN();
}

void DESCRIBEFILE()
{
    GOTOXY(36, ROW());
    TEXTBACKGROUND(7);
    TEXTCOLOR(15);
    CURSOR(true);
    PUTBLANKS(40);
    GOTOXY(36, ROW());
    PSTR<40> TEXT;
    READLINE(TEXT);
    if (!TEXT.empty()) {
        CURRENT().DESC.assign(TEXT);
        FILECHANGED = true;
    }
    GOTOXY(36, ROW());
    TEXTBACKGROUND(0);
    plat::con_clr_eol();
    CURSOR(false);
    EMPHASIZE(ELEMENT);
}

void RENAMEFILE()
{
    GOTOXY(1, ROW());
    TEXTBACKGROUND(7);
    TEXTCOLOR(15);
    CURSOR(true);
    PUTBLANKS(12);
    GOTOXY(1, ROW());
    PSTR<12> NEWNAME;
    READLINE(NEWNAME);
    CURSOR(false);
    if (NEWNAME.empty()) {
        EMPHASIZE(ELEMENT);
        return;
    }
    NEWNAME.upcase();
    LISTTYPE& E = CURRENT();
    bool DONE = false;
    if (BARENAME(NEWNAME) && BARENAME(E.FILENAME)) {
        char FROM[PATHSIZE], TO[PATHSIZE];
        CLIPPATH(E.FILENAME.S, E.FILENAME.LEN, FROM);
        CLIPPATH(NEWNAME.S, NEWNAME.LEN, TO);
        DONE = plat::f_rename(FROM, TO);
    }
    if (DONE) {
        E.FILENAME.assign(NEWNAME);
        FILECHANGED = true;
    } else {
        BOOP();
    }
    EMPHASIZE(ELEMENT);
}

void ERASEFILE()
{
    TEXTCOLOR(15);
    TEXTBACKGROUND(4);
    MARKLINE(ELEMENT);
    YNPROMPT P = { "Erase this file?    ", YNHIGHLIGHTED, true, true, 16, ROW() };
    if (YESNO(P) == 'N') {
        EMPHASIZE(ELEMENT);
        return;
    }
    LISTTYPE& E = CURRENT();
    bool DELETED = false;
    if (BARENAME(E.FILENAME)) {
        char PATH[PATHSIZE];
        CLIPPATH(E.FILENAME.S, E.FILENAME.LEN, PATH);
        DELETED = plat::f_delete(PATH);
    }
    if (DELETED) {
        DECREASELIST();
    } else {
        DELETELISTENTRY();
        EMPHASIZE(ELEMENT);
    }
}

void DELETELISTENTRY()
{
    BOOP();
    TEXTCOLOR(15);
    TEXTBACKGROUND(1);
    MARKLINE(ELEMENT);
    YNPROMPT P = { "File not found -- delete this entry?  ", YNHIGHLIGHTED, true, true, 14, ROW() };
    if (YESNO(P) == 'N')
        EMPHASIZE(ELEMENT);
    else
        DECREASELIST();
}

void DECREASELIST()
{
    FILECHANGED = true;
    int16_t I = PAGE * PAGELINES + ELEMENT;
    for (int16_t J = I; J <= LISTMAX - 1; ++J) LIST[J] = LIST[J + 1];
    --LISTMAX;
    if (LISTMAX == PAGEMAX * PAGELINES) --PAGEMAX;
    if (ELEMENT == SCREENCOUNT) --ELEMENT;
    if (ELEMENT == 0) {
        --PAGE;
        ELEMENT = 1;
    }
    DOSCREEN();
}
