// The list screen: title, header, one page of entries, the command bar.
#include "ordex/ordex.h"
#include "common/console.h"

static void PUTN(char C, int N)
{
    for (int i = 0; i < N; ++i) plat::con_put(C);
}

static void EMPTYLISTDIALOG()
{
    TEXTCOLOR(15);
    GOTOXY(1, 8);
    WRITE("No files in Work List.");
    WRITELN();
    BOOP();
    TEXTCOLOR(15);
    TEXTBACKGROUND(5);
    char QUESTION[PATHSIZE + 16];
    char* Q = QUESTION;
    const char* S = "Erase ";
    while (*S) *Q++ = *S++;
    LISTPATH(".LST?    ", Q);
    YNPROMPT P = { QUESTION, YNHIGHLIGHTED, true, true, 1, 9 };
    if (YESNO(P) == 'Y') {
        char PATH[PATHSIZE];
        LISTPATH(".LST", PATH);
        // Clips that PIXOR added since the list was loaded are not erased
        // with it: the file is kept (and written if the list changed).
        if (LISTFILEGROWN()) {
            FINISHUP();
            BOOP();
        } else if (!plat::f_delete(PATH)) {
            BOOP();
        }
    } else {
        FINISHUP();
    }
    FINISHED = true;
    plat::halt(0);
}

void DOSCREEN()
{
    TEXTBACKGROUND(0);
    TEXTCOLOR(15);
    plat::con_clear();
    CURSOR(false);
    PSTR<255> TITLE;
    TITLE.assign("PIXOR Work List:  ");
    TITLE.append(FILEPATH);
    TITLE.append(FILENAME4);
    TITLE.append(".LST");
    BOX(TITLE);
    TEXTCOLOR(10);
    GOTOXY(1, 6);
    WRITE("FileName      Width Height Size    Description");
    WRITELN();
    WRITELN();
    if (LISTMAX == 0) EMPTYLISTDIALOG();
    SCREENCOUNT = LISTMAX - PAGE * PAGELINES;
    if (SCREENCOUNT >= PAGELINES) SCREENCOUNT = PAGELINES;
    for (int16_t K = 1; K <= SCREENCOUNT; ++K) REGULARLINE(K);
    if (PAGE < PAGEMAX) {
        TEXTCOLOR(10);
        GOTOXY(1, 19);
        WRITE("[more]");
        WRITELN();
    }
    EMPHASIZE(ELEMENT);
    TEXTCOLOR(10);
    TEXTBACKGROUND(0);
    GOTOXY(1, 23);
    plat::con_put((char)218);
    PUTN((char)196, 77);
    plat::con_put((char)191);
    WRITELN();
    plat::con_put((char)179);
    PUTN(' ', 77);
    plat::con_put((char)179);
    WRITELN();
    plat::con_put((char)192);
    PUTN((char)196, 77);
    plat::con_put((char)217);
    TEXTCOLOR(15);
    GOTOXY(4, 24);
    plat::con_put((char)24);
    plat::con_put(' ');
    plat::con_put((char)25);
    GOTOXY(23, 24); WRITE("V");
    GOTOXY(29, 24); WRITE("D");
    GOTOXY(39, 24); WRITE("E");
    GOTOXY(46, 24); WRITE("R");
    GOTOXY(54, 24); WRITE("Q");
    if (PAGE < PAGEMAX) { GOTOXY(74, 24); WRITE("PgDn"); }
    if (PAGE > 0) { GOTOXY(69, 24); WRITE("PgUp"); }
    TEXTCOLOR(7);
    GOTOXY(24, 24); WRITE("iew");
    GOTOXY(30, 24); WRITE("escribe");
    GOTOXY(40, 24); WRITE("rase");
    GOTOXY(47, 24); WRITE("ename");
    GOTOXY(55, 24); WRITE("uit");
}

void MARKLINE(int16_t ELEMENT)
{
    GOTOXY(1, ELEMENT + SCREENOFFSET);
    const LISTTYPE& R = LIST[PAGE * PAGELINES + ELEMENT];
    WRITEGLYPHS(R.FILENAME);
    PUTN(' ', 15 - R.FILENAME.LEN);
    WRITEINT(R.WIDTH, 3);
    WRITE(" x ");
    WRITEINT(R.HEIGHT, 3);
    WRITE("  ");
    WRITEINT(R.BUFFER, 5);
    WRITE("    ");
    WRITEGLYPHS(R.DESC);
    PUTN(' ', 40 - R.DESC.LEN);
    WRITELN();
}

void EMPHASIZE(int16_t ELEMENT)
{
    TEXTCOLOR(15);
    TEXTBACKGROUND(2);
    MARKLINE(ELEMENT);
}

void REGULARLINE(int16_t ELEMENT)
{
    TEXTCOLOR(7);
    TEXTBACKGROUND(0);
    MARKLINE(ELEMENT);
}

void PAGEUP(int16_t WHICHLINE)
{
    if (PAGE > 0) {
        --PAGE;
        ELEMENT = WHICHLINE;
        DOSCREEN();
    } else {
        CLICK();
    }
}

void PAGEDOWN()
{
    if (PAGE < PAGEMAX) {
        ++PAGE;
        ELEMENT = 1;
        DOSCREEN();
    } else {
        CLICK();
    }
}

void LINEUP()
{
    if (ELEMENT > 1) {
        REGULARLINE(ELEMENT);
        --ELEMENT;
        EMPHASIZE(ELEMENT);
    } else {
        PAGEUP(10);
    }
}

void LINEDOWN()
{
    if (ELEMENT < SCREENCOUNT) {
        REGULARLINE(ELEMENT);
        ++ELEMENT;
        EMPHASIZE(ELEMENT);
    } else {
        PAGEDOWN();
    }
}
