// SPDX-License-Identifier: MIT
// Drawing the text screen and the Mode 9 picture with escape sequences.
#include "platform/term/render.h"
#include "platform/term/cp437.h"
#include "platform/mode9.h"

#include <cstdio>

namespace term {

namespace {

// Text colour numbers to ANSI colour numbers (blue and red, cyan and brown
// swap places).
const uint8_t ANSI[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void move(std::string& out, int row, int col)
{
    char b[24];
    std::snprintf(b, sizeof b, "\x1b[%d;%dH", row, col);
    out += b;
}

} // namespace

std::string sgr(uint8_t fg, uint8_t bg)
{
    fg &= 15;
    bg &= 7;
    char b[24];
    int f = fg < 8 ? 30 + ANSI[fg] : 90 + ANSI[fg - 8];
    std::snprintf(b, sizeof b, "\x1b[0;%d;%dm", f, 40 + ANSI[bg]);
    return b;
}

std::string draw_text(const TextScreen& now, TextScreen& shown, bool full, int termcols, int termrows)
{
    std::string out;
    const int rows = termrows < ROWS ? termrows : ROWS;
    const int cols = termcols < COLS ? termcols : COLS;
    int atrow = -1, atcol = -1; // where the terminal's cursor is, 0-based
    int fg = -1, bg = -1;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const TextCell& cell = now[r][c];
            if (!full && cell == shown[r][c]) continue;
            if (r != atrow || c != atcol) move(out, r + 1, c + 1);
            if (cell.fg != fg || cell.bg != bg) {
                out += sgr(cell.fg, cell.bg);
                fg = cell.fg;
                bg = cell.bg;
            }
            out += cp437_utf8(cell.ch);
            shown[r][c] = cell;
            atrow = r;
            atcol = c + 1 < COLS ? c + 1 : -1; // no wrap: the last column keeps the cursor
        }
    if (fg >= 0) out += "\x1b[0m";
    return out;
}

Fit fit_picture(int termcols, int termrows)
{
    if (termcols < 1) termcols = 1;
    if (termrows < 1) termrows = 1;
    const long w = termcols, h = 2L * termrows;
    Fit f;
    if (w * mode9::HEIGHT <= h * mode9::WIDTH) { // the width decides
        f.width = (int)w;
        f.height = (int)(w * mode9::HEIGHT / mode9::WIDTH);
    } else {
        f.height = (int)h;
        f.width = (int)(h * mode9::WIDTH / mode9::HEIGHT);
    }
    if (f.width < 1) f.width = 1;
    if (f.height < 1) f.height = 1;
    return f;
}

Colour picture_pixel(const uint8_t* fb, const Fit& fit, int x, int y)
{
    int x0 = x * mode9::WIDTH / fit.width, x1 = (x + 1) * mode9::WIDTH / fit.width;
    int y0 = y * mode9::HEIGHT / fit.height, y1 = (y + 1) * mode9::HEIGHT / fit.height;
    if (x1 <= x0) x1 = x0 + 1;
    if (y1 <= y0) y1 = y0 + 1;
    unsigned r = 0, g = 0, b = 0, n = 0;
    for (int yy = y0; yy < y1; ++yy)
        for (int xx = x0; xx < x1; ++xx) {
            const mode9::RGB& c = mode9::COLOURS[mode9::pixel(fb, xx, yy)];
            r += c.r;
            g += c.g;
            b += c.b;
            ++n;
        }
    return Colour{(uint8_t)((r + n / 2) / n), (uint8_t)((g + n / 2) / n), (uint8_t)((b + n / 2) / n)};
}

std::string draw_picture(const uint8_t* fb, int termcols, int termrows)
{
    const Fit fit = fit_picture(termcols, termrows);
    std::string out = "\x1b[0m\x1b[2J";
    char b[64];
    for (int row = 0; row * 2 < fit.height; ++row) {
        move(out, row + 1, 1);
        int lastfg = -1, lastbg = -1;
        for (int x = 0; x < fit.width; ++x) {
            Colour top = picture_pixel(fb, fit, x, row * 2);
            int fg = (top.r << 16) | (top.g << 8) | top.b;
            if (fg != lastfg) {
                std::snprintf(b, sizeof b, "\x1b[38;2;%d;%d;%dm", top.r, top.g, top.b);
                out += b;
                lastfg = fg;
            }
            if (row * 2 + 1 < fit.height) {
                Colour bot = picture_pixel(fb, fit, x, row * 2 + 1);
                int bg = (bot.r << 16) | (bot.g << 8) | bot.b;
                if (bg != lastbg) {
                    std::snprintf(b, sizeof b, "\x1b[48;2;%d;%d;%dm", bot.r, bot.g, bot.b);
                    out += b;
                    lastbg = bg;
                }
            } else if (lastbg != -2) {
                out += "\x1b[49m"; // an odd last row: the lower half stays empty
                lastbg = -2;
            }
            out += "\xe2\x96\x80"; // upper half block
        }
        out += "\x1b[0m";
    }
    return out;
}

} // namespace term
