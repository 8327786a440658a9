// SPDX-License-Identifier: MIT
// ORDEX's state: the work list and its file, the paging of the list
// screen, the command loop's keys.
#pragma once
#include <stdint.h>
#include "common/cliplist.h"
#include "common/pstr.h"
#include "platform/platform.h"

enum {
    LISTSIZE = 100,   // entries a work list can hold
    SCREENOFFSET = 7, // line n of a page is drawn on row n + 7
    PAGELINES = 10,
    // room for FILEPATH + a clip's name, or FILENAME4 and an extension
    // (CLIPPATH, LISTPATH), NUL-terminated
    PATHSIZE = 80,
};

// Everything ORDEX keeps while it runs; each run starts from RESETSTATE.
struct ORDEXSTATE {
    // the clip list file
    PSTR<4> FILENAME4;     // the list's four-character name
    PSTR<60> FILEPATH;     // its directory, upper case: empty or ending in '\'
    int16_t FTEXT;         // the file while it is being read, else -1
    PSTR<67> LINE;         // the line of it being read
    uint32_t LOADEDLENGTH; // what the file held when loaded or last saved:
    uint32_t LOADEDHASH;   // its length and a hash of those bytes. A save
                           // keeps whatever was appended after them since.
    bool FILECHANGED;      // the list differs from what the file holds
    bool FINISHED;         // FINISHUP has run

    // the work list: entries 1 to LISTMAX of LIST
    int16_t LISTMAX;
    LISTTYPE LIST[LISTSIZE + 1];

    // the list screen
    int16_t PAGE;        // the page shown, from 0
    int16_t PAGEMAX;     // the last page
    int16_t ELEMENT;     // the highlighted line of the page, from 1
    int16_t SCREENCOUNT; // the lines the page shows

    // the command loop
    int16_t ACTION;          // the last command key (GETKEY)
    char CH;                 // the last key read and not used
    plat::exitproc EXITSAVE; // the exit routine before CONTROLBREAK
};
extern ORDEXSTATE ORDEX;

// Every field zero, none of the list's file open, the first line highlighted.
void RESETSTATE();
