// SPDX-License-Identifier: MIT
// The list screen: title, header, one page of entries, the command bar.
#include "ordex/screen.h"
#include "common/console.h"
#include "common/dosname.h"
#include "common/zul.h"
#include "common/textout.h"

static void PUTN(char C, int N)
{
    for (int i = 0; i < N; ++i) plat::con_put(C);
}

// The command bar's words: the key (white), then the rest of the word (grey).
struct BARWORD {
    uint8_t COL;
    char WORD[9];
};
static const BARWORD BARWORDS[] = {
    {VIEWCOL, "View"}, {DESCRIBECOL, "Describe"}, {ERASECOL, "Erase"}, {RENAMECOL, "Rename"}, {QUITCOL, "Quit"},
};

void DOSCREEN()
{
    TEXTBACKGROUND(SCREENBACK);
    TEXTCOLOR(BRIGHTTEXT);
    plat::con_clear();
    CURSOR(false);
    char TITLE[18 + PATHSIZE];
    LISTPATH("PIXOR Work List:  ", ORDEX.LISTFILE.PATH, "", TITLE);
    BOX(TITLE);
    TEXTCOLOR(HEADERCOLOR);
    GOTOXY(1, HEADERROW);
    WRITE(COLUMNHEADER);
    WRITELN();
    WRITELN();
    if (ORDEX.LISTMAX == 0) return; // the command loop offers to erase the file
    ORDEX.SCREENCOUNT = ORDEX.LISTMAX - ORDEX.PAGE * PAGELINES;
    if (ORDEX.SCREENCOUNT >= PAGELINES) ORDEX.SCREENCOUNT = PAGELINES;
    for (int16_t K = 1; K <= ORDEX.SCREENCOUNT; ++K) REGULARLINE(K);
    if (ORDEX.PAGE < ORDEX.PAGEMAX) {
        TEXTCOLOR(HEADERCOLOR);
        GOTOXY(1, MOREROW);
        WRITE("[more]");
        WRITELN();
    }
    if (ORDEX.TAILLINES > 0) { // on every page: which part of the list is here
        TEXTCOLOR(TAILCOLOR);
        GOTOXY(1, TAILROW);
        WRITE("ORDEX shows the first ");
        WRITEINT(LISTSIZE, 0);
        WRITE(" entries; the other ");
        WRITEINT(ORDEX.TAILLINES, 0);
        WRITE(" stay in the file unchanged.");
    }
    EMPHASIZE(ORDEX.ELEMENT);
    TEXTCOLOR(HEADERCOLOR);
    TEXTBACKGROUND(SCREENBACK);
    GOTOXY(1, BARTOP);
    plat::con_put((char)BOXTOPLEFT);
    PUTN((char)BOXHLINE, FRAMEWIDTH);
    plat::con_put((char)BOXTOPRIGHT);
    WRITELN();
    plat::con_put((char)BOXVLINE);
    PUTN(' ', FRAMEWIDTH);
    plat::con_put((char)BOXVLINE);
    WRITELN();
    plat::con_put((char)BOXBOTTOMLEFT);
    PUTN((char)BOXHLINE, FRAMEWIDTH);
    plat::con_put((char)BOXBOTTOMRIGHT);
    TEXTCOLOR(BARKEYCOLOR);
    GOTOXY(ARROWSCOL, BARROW);
    plat::con_put((char)GLYPHUP);
    plat::con_put(' ');
    plat::con_put((char)GLYPHDOWN);
    for (const BARWORD& W : BARWORDS) {
        GOTOXY(W.COL, BARROW);
        plat::con_put(W.WORD[0]);
    }
    if (ORDEX.PAGE < ORDEX.PAGEMAX) {
        GOTOXY(PGDNCOL, BARROW);
        WRITE("PgDn");
    }
    if (ORDEX.PAGE > 0) {
        GOTOXY(PGUPCOL, BARROW);
        WRITE("PgUp");
    }
    TEXTCOLOR(BARWORDCOLOR);
    for (const BARWORD& W : BARWORDS) {
        GOTOXY(W.COL + 1, BARROW);
        WRITE(W.WORD + 1);
    }
}

void MARKLINE(int16_t ELEMENT)
{
    GOTOXY(NAMECOL, ELEMENT + SCREENOFFSET);
    const LISTTYPE& R = ORDEX.LIST[ORDEX.PAGE * PAGELINES + ELEMENT];
    WRITEGLYPHS(R.FILENAME);
    PUTN(' ', NAMECOLS - R.FILENAME.LEN);
    WRITEINT(R.WIDTH, NUMBERWIDTH);
    WRITE(" x ");
    WRITEINT(R.HEIGHT, NUMBERWIDTH);
    PUTN(' ', SIZEGAP);
    WRITEINT(R.BUFFER, SIZEWIDTH);
    PUTN(' ', DESCGAP);
    WRITEGLYPHS(R.DESC);
    PUTN(' ', DESCWIDTH - R.DESC.LEN);
    WRITELN();
}

void EMPHASIZE(int16_t ELEMENT)
{
    TEXTCOLOR(BRIGHTTEXT);
    TEXTBACKGROUND(HIGHLIGHTBACK);
    MARKLINE(ELEMENT);
}

void REGULARLINE(int16_t ELEMENT)
{
    TEXTCOLOR(PLAINTEXT);
    TEXTBACKGROUND(SCREENBACK);
    MARKLINE(ELEMENT);
}

void PAGEUP(int16_t WHICHLINE)
{
    if (ORDEX.PAGE > 0) {
        --ORDEX.PAGE;
        ORDEX.ELEMENT = WHICHLINE;
        DOSCREEN();
    } else {
        CLICK();
    }
}

void PAGEDOWN()
{
    if (ORDEX.PAGE < ORDEX.PAGEMAX) {
        ++ORDEX.PAGE;
        ORDEX.ELEMENT = 1;
        DOSCREEN();
    } else {
        CLICK();
    }
}

void LINEUP()
{
    if (ORDEX.ELEMENT > 1) {
        REGULARLINE(ORDEX.ELEMENT);
        --ORDEX.ELEMENT;
        EMPHASIZE(ORDEX.ELEMENT);
    } else {
        PAGEUP(PAGELINES);
    }
}

void LINEDOWN()
{
    if (ORDEX.ELEMENT < ORDEX.SCREENCOUNT) {
        REGULARLINE(ORDEX.ELEMENT);
        ++ORDEX.ELEMENT;
        EMPHASIZE(ORDEX.ELEMENT);
    } else {
        PAGEDOWN();
    }
}
