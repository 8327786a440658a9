// SPDX-License-Identifier: MIT
// The 80 x 25 colour text screen as the BIOS keeps it: cells, cursor and its
// shape, colours, teletype output with wrap and scrolling, line input with
// echo and editing, and what a mode change does to it. Shared by the host
// backends (the virtual machine and the terminal): textscreen.cpp implements
// the plat::con_* calls and plat::cursor_shape on the screen that the
// backend's console() returns (backend.h); the backend supplies keys, the Ctrl-Break
// check and the bell through Hooks, and shows the cells as it likes.
#pragma once
#include <stdint.h>
#include "platform/mode9.h"

namespace textscreen {

enum { COLS = 80, ROWS = 25, LINEMAX = 126, FBSIZE = mode9::FBSIZE };

struct Cell {
    uint8_t ch, fg, bg;
    bool operator==(const Cell& o) const { return ch == o.ch && fg == o.fg && bg == o.bg; }
    bool operator!=(const Cell& o) const { return !(*this == o); }
};
typedef Cell Cells[ROWS][COLS];

// What a backend does for the screen.
struct Hooks {
    void (*check_break)(); // acts on a pending Ctrl-Break (console output, line input)
    int (*next_key)();     // the next key code, waiting for it
    void (*bell)();        // BEL written; nullptr: no sign of it
};

class Screen {
public:
    explicit Screen(const Hooks& h) : hooks_(h) { reset(); }

    Cells cells;
    int col, row; // 1-based
    uint8_t fg, bg;
    uint8_t curstart, curend; // cursor shape (scan lines; bit 5 of start hides it)

    // Light grey on black, all blank, cursor 1,1 with the underline shape.
    void reset();
    void blank(uint8_t fg, uint8_t bg);

    void clear();              // blanks in the current colours, cursor 1,1
    void go(int col, int row); // ignored off the screen
    // One byte at the cursor, as the teletype does it: CR, LF and Backspace
    // move the cursor, BEL goes to the bell hook, every other byte is a
    // glyph; column 80 wraps at once, row 25 scrolls.
    void put(uint8_t c);
    void glyph(uint8_t c); // the cell gets c whatever it is, then the cursor moves on
    void newline();        // column 1 of the next row
    void clr_eol();        // blanks from the cursor to column 80
    // plat::con_read_line's editing on this screen, keys from the hook.
    int read_line(char* buf, int max, void (*refused)(), bool esc_ends);

    const Hooks& hooks() const { return hooks_; }

private:
    Hooks hooks_;
    unsigned long scrolls_ = 0; // rows scrolled so far (for line editing)
    void line_feed();
};

bool text_mode(uint8_t mode); // 0..3 and 7
// Video BIOS fn 00h with AL (bit 7: keep the memory) on a screen and a
// Mode 9 frame buffer of FBSIZE bytes. MODE gets the mode number. A text
// mode puts the cursor at 1,1 and, unless kept, blanks the cells in light
// grey on black; a graphics mode, unless kept, clears the frame buffer;
// every mode gives the underline cursor. The text colours stay; cells and
// frame buffer are kept apart.
void set_video_mode(uint8_t al, uint8_t& mode, Screen& s, uint8_t* fb);

} // namespace textscreen
