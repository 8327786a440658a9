// SPDX-License-Identifier: MIT
// PIXOR, the resident clipper: start-up and residency, the installation
// dialog, the cross-hair and the pop-up that saves a clip.
#pragma once
#include <stdint.h>
#include "common/pstr.h"
#include "common/tgraph50.h"
#include "platform/platform.h"
#include "platform/tsr.h"

// A point on the Mode 9 screen.
struct CORNER {
    int16_t X, Y;
};

// Clip numbers go up to this; at it no clip is made any more.
enum { LASTNUMBER = 9999 };

// Everything one copy of PIXOR keeps. The installation dialog fills it, the
// resident copy's pop-up reads and changes it. Kept in one block so that a
// second start cannot touch the resident copy's values (see tsr::set_copy_data).
struct PIXORSTATE {
    uint16_t TSRNUMBER;       // the resident copy's number with the kit
    plat::exitproc SAVEDEXIT; // the exit routine before EXITRELEASE
    bool NORMALEND;           // set just before the second start ends normally
    plat::exitproc STARTEND;  // what EXITRELEASE adds while PIXOR starts
    bool READY;               // the installation dialog has filled in the rest

    PSTR<4> CLIPNAME;       // four characters, upper case
    PSTR<50> DIRPREFIX;     // the directory, upper case, normally ending in '\'
    int16_t CLIPNUMBER;     // the next clip's number; LASTNUMBER: none left
    PSTR<4> CLIPNUMBERTEXT; // the number of the clip being saved, in decimal

    CORNER CROSSHAIR;       // the cross-hair position during a pop-up
    CORNER FIRST;           // the first corner of the selection under way
    int16_t X1, Y1, X2, Y2; // the last completed selection, corners included
};
extern PIXORSTATE PIX;

// The pop-up stack. A capture goes to its file through the stream buffer,
// a piece of rows at a time (STREAMPIC), in the kit's spare area
// (tsr::spare_area), which costs nothing resident. The pop-up runs on
// POPUPSTACK; a second start's report and the removal run on it too (both
// stacks have its end as their top): neither runs while a pop-up is under
// way. The area is filled with STACKFILL at installation, so that the
// deepest use can be read from a resident copy. Sizes: the deepest use
// measured in DOSBox with margin (e2e/test_pixor.py prints it); the stream
// buffer holds the header and one whole-screen row.
enum { STREAMBYTES = 4 + 160, POPUPSTACKBYTES = 400, USERSTACKBYTES = POPUPSTACKBYTES, STACKFILL = 0x5A };
static_assert(STREAMBYTES <= tsr::SPARE_BYTES, "the stream buffer fits the spare area");
struct SCRATCHAREA {
    uint8_t POPUPSTACK[POPUPSTACKBYTES];
};
extern SCRATCHAREA SCRATCH;

// The routines handed to the kit.
void POPUPROUTINE(uint32_t);
void INSTALLROUTINE(uint32_t REMOVING);

// Resident identifier, hot key and options handed to the kit.
extern const char RESIDENTID[9];
enum { HOTSCAN = 0x14, HOTSHIFT = 3, PIXOROPTIONS = tsr::OPT_POPUP };

// ---- start-up and residency ----------------------------------------------------
void INSTALLMESSAGE(bool REMOVING);
// INSTALLMESSAGE(false): the dialog and the installed report.
void INSTALLREPORT();
// The clock ticks a second start waits for the copy it released to go.
enum { REMOVALTICKS = 18 };
// A second start's report on the resident copy, from its state R (read
// from it, tsr::read_copy_data).
void ACTIVEMESSAGE(const PIXORSTATE& R);
// The exit routine: releases a copy that did not end normally, puts the
// routine before it back, and while PIXOR starts (STARTEND, cleared when
// the dialog is done) ends a Ctrl-Break in the dialog as the user chose.
void EXITRELEASE();
void EXITSTART();
uint16_t RESIDENTSIZE();
// N (0..9999) in decimal, without leading zeros
void NUMBERTEXT(PSTR<4>& T, int16_t N);
// Copies the NUL-terminated FROM to TO, NUL included; returns where the NUL
// went. (The characters of a PSTR are NUL-terminated.)
__attribute__((noinline)) char* APPENDTEXT(char* TO, const char* FROM);

// ---- installation dialog ---------------------------------------------------------
void CLIPSETUP();
// DIRPREFIX + CLIPNAME + TAIL (NUL-terminated, at most 8 characters) into
// PATH (64 bytes), NUL-terminated; returns where the NUL went. With ".LST":
// the clip list file, which the dialog binds and the pop-up opens by this
// name; with ".": the clip base name (before its cut to 54 characters).
char* CLIPBASEPATH(char* PATH, const char* TAIL);

// ---- cross-hair -------------------------------------------------------------------
// The plus sign around (X, Y), centre left out, by XOR with colour 15;
// only what lies on the screen.
void DRAWCROSSHAIR(int16_t X, int16_t Y);
// The outline of the rectangle FIRST..(X, Y) by XOR with colour 15, each
// pixel once, without the pixels of the cross-hair at (X, Y) and its
// centre. X >= FIRST.X, Y >= FIRST.Y.
void DRAWOUTLINE(const CORNER& FIRST, int16_t X, int16_t Y);
// Moves the cross-hair (and with FIRST the outline from it) until Enter
// (' '), Esc ('E'), R or r ('R'), or D or d ('D', only with FIRST null).
// FIRST: the first corner, the lower bound for X and Y. Nothing of either
// is on the screen when it returns.
char MOVECROSSHAIR(int16_t& X, int16_t& Y, const CORNER* FIRST);

// ---- pop-up ---------------------------------------------------------------------------
void POPUP();
char CLIPSCREEN();
// Writes the picture of the screen rectangle (X1, Y1)..(X2, Y2) to the open
// file H, as GETPIC of the whole rectangle would give it: the header and the
// first rows, then the other rows, a piece of whole rows through STREAM at a
// time. False as soon as a write stores fewer bytes than it was given.
bool STREAMPIC(int16_t H, int16_t X1, int16_t Y1, int16_t X2, int16_t Y2);
