// Console helpers shared by both programs.
#include "common/console.h"
#include "common/decimal.h"
#include "platform/platform.h"

namespace {

enum : uint8_t {
    TOPLEFT = 0xDA, HLINE = 0xC4, TOPRIGHT = 0xBF,
    VLINE = 0xB3, BOTTOMLEFT = 0xC0, BOTTOMRIGHT = 0xD9,
};

void putbyte(uint8_t c) { plat::con_put((char)c); }

void boxedge(uint8_t LEFT, uint8_t RIGHT, int N)
{
    putbyte(LEFT);
    putbyte(HLINE);
    for (int i = 0; i < N; ++i) putbyte(HLINE);
    putbyte(HLINE);
    putbyte(RIGHT);
    plat::con_newline();
}

// Prompt text: '\n' ends the line, and with MARK set a '^' writes the
// character after it in colour HILITE.
void prompttext(const char* S, bool MARK, uint8_t TEXT, uint8_t HILITE)
{
    for (; *S; ++S) {
        if (*S == '\n') {
            plat::con_newline();
        } else if (MARK && *S == '^' && S[1]) {
            plat::con_color(HILITE);
            plat::con_put(*++S);
            plat::con_color(TEXT);
        } else {
            plat::con_put(*S);
        }
    }
}

} // namespace

void BOX(PSTR<255> MESSAGETEXT)
{
    // The frame stays whole within 79 columns: a longer text keeps its
    // start and its end, with "..." between.
    enum { MOST = 75, HEAD = 36 };
    if (MESSAGETEXT.LEN > MOST) {
        char* t = MESSAGETEXT.S;
        const int from = MESSAGETEXT.LEN - (MOST - HEAD - 3);
        t[HEAD] = t[HEAD + 1] = t[HEAD + 2] = '.';
        for (int i = HEAD + 3; i < MOST; ++i) t[i] = t[from + i - HEAD - 3];
        MESSAGETEXT.LEN = MOST;
    }
    const int n = MESSAGETEXT.LEN;
    plat::con_background(0);
    plat::con_clear();
    plat::con_color(BOXFRAMECOLOR);
    boxedge(TOPLEFT, TOPRIGHT, n);
    putbyte(VLINE);
    plat::con_color(15);
    plat::con_put(' ');
    plat::con_write(MESSAGETEXT.S, n);
    plat::con_put(' ');
    plat::con_color(BOXFRAMECOLOR);
    putbyte(VLINE);
    plat::con_newline();
    boxedge(BOTTOMLEFT, BOTTOMRIGHT, n);
    if (BOXENDSGREY) plat::con_color(7);
}

void BOX(const char* MESSAGETEXT)
{
    PSTR<255> s;
    s.assign(MESSAGETEXT);
    BOX(s);
}

void BOOP()
{
    plat::sound(100);
    plat::delay_ms(200);
    plat::nosound();
    plat::delay_ms(100);
    plat::sound(100);
    plat::delay_ms(200);
    plat::nosound();
}

void CLICK()
{
    for (uint16_t hz = 225; hz >= 150; --hz) plat::sound(hz);
    plat::nosound();
}

void CURSOR(bool SWITCH)
{
    if (SWITCH)
        plat::cursor_shape(6, 7);
    else
        plat::cursor_shape(0x20, -1);
}

int16_t GETKEY()
{
    uint8_t c = plat::key_read();
    if (c != 0) return c;
    return (int16_t)(256 + plat::key_read());
}

// ---- output helpers ------------------------------------------------------------

void WRITE(const char* S) { plat::con_write(S); }
void WRITEN(const char* S, int N) { plat::con_write(S, N); }
void WRITEGLYPHS(const char* S, int N)
{
    for (int i = 0; i < N; ++i) plat::con_glyph(S[i]);
}

void WRITELN() { plat::con_newline(); }

void WRITEINT(int32_t V, int WIDTH)
{
    char text[12];
    int n = DECIMAL(V, text);
    for (int i = n; i < WIDTH; ++i) plat::con_put(' ');
    for (int i = 0; i < n; ++i) plat::con_put(text[i]);
}

void TEXTCOLOR(uint8_t C) { plat::con_color(C); }
void TEXTBACKGROUND(uint8_t C) { plat::con_background(C); }
void GOTOXY(int COL, int ROW) { plat::con_goto(COL, ROW); }

void BLANKSTO(int COL)
{
    // Counted first: writing column 80 moves the cursor to the next row.
    for (int n = COL - plat::con_col() + 1; n > 0; --n) plat::con_put(' ');
}

int READLINERAW(char* BUF, int MAX)
{
    const int ROOM = 80 - plat::con_col();
    return plat::con_read_line(BUF, MAX < ROOM ? MAX : ROOM, BOOP);
}

// ---- the yes/no prompt -------------------------------------------------------

char YESNO(const YNPROMPT& P)
{
    const uint8_t text = P.SCHEME == YNHIGHLIGHTED ? 15 : 7;
    const uint8_t letter = P.SCHEME == YNHIGHLIGHTED ? 14 : 15;
    const char key1 = P.KEY1 ? P.KEY1 : 'Y';
    const char key2 = P.KEY2 ? P.KEY2 : 'N';
    const char* hint = P.HINT ? P.HINT : "^Yes or ^No";
    for (;;) {
        if (P.REDRAW && P.COL > 0) plat::con_goto(P.COL, P.ROW);
        plat::con_color(text);
        prompttext(P.QUESTION ? P.QUESTION : "", false, text, letter);
        prompttext(hint, true, text, letter);
        if (P.BLANKFILL) BLANKSTO(75);
        for (;;) {
            char c = (char)plat::key_read();
            if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
            if (c == key1 || c == key2) return c;
            if (P.REDRAW) break;
        }
    }
}
