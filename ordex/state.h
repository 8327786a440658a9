// SPDX-License-Identifier: MIT
// ORDEX's state: the work list and its file, the paging of the list
// screen, the command loop's keys.
#pragma once
#include <stdint.h>
#include "common/cliplist.h"
#include "common/pstr.h"
#include "common/tgraph50.h"
#include "ordex/layout.h"
#include "platform/platform.h"

enum {
    LISTSIZE = 100, // entries a work list can hold
    // room for FILEPATH + a clip's name, or FILENAME4 and an extension
    // (CLIPPATH, LISTPATH), NUL-terminated
    PATHSIZE = 80,
};
enum : uint16_t { CHANGEDENTRY = 0x8000 };

// The clip list file as the setup dialog found it: its path, built once
// the name and the directory are known, the handle while it is loaded, and
// how the open and the load went.
struct LISTFILETYPE {
    char PATH[PATHSIZE]; // FILEPATH + FILENAME4 + ".LST"
    int16_t HANDLE;      // open while it is being loaded, else -1
    int16_t OPENERROR;   // the DOS error of an open that failed, else 0
    int16_t LOAD;        // how the load went (LOADED ..., worklist.h)
};

// Everything ORDEX keeps while it runs; each run starts from RESETSTATE.
struct ORDEXSTATE {
    // the clip list file
    PSTR<4> FILENAME4;     // the list's four-character name
    PSTR<60> FILEPATH;     // its directory, upper case: empty or ending in '\'
    LISTFILETYPE LISTFILE; // its path, and how the setup opened and loaded it
    uint32_t LOADEDLENGTH; // the text the file held when loaded or last
    uint32_t LOADEDHASH;   // saved: its length and a hash of those bytes. A
                           // save keeps whatever was appended after them.
    bool LOADEDUNENDED;    // that text's last line has no line end
    uint32_t TAILSTART;    // where the lines past the LISTSIZE held begin
    int32_t TAILLINES;     // how many of them (0: the whole list is held);
                           // a save keeps them byte for byte
    int32_t BADLINE;       // the line that shows the file is no clip list
    bool LISTLIKE;         // a line of it names a valid 8.3 file and goes on
                           // past column 12, as a list line does
    bool FILECHANGED;      // the list differs from what the file holds
    bool NAMESTAKEN;       // the last save found FILENAME4 + ".$$0" .. ".$$9" all taken
    bool FINISHED;         // FINISHUP has run

    // the work list: entries 1 to LISTMAX of LIST
    int16_t LISTMAX;
    LISTTYPE LIST[LISTSIZE + 1];
    // where each entry stands in the file: the number of its line among the
    // non-empty ones, with CHANGEDENTRY once the entry was changed (it is
    // saved in list form); 0 when the file holds it no more. An entry kept
    // as it was read is saved byte for byte.
    uint16_t ORIGIN[LISTSIZE + 1];

    // the list screen
    int16_t PAGE;        // the page shown, from 0
    int16_t PAGEMAX;     // the last page
    int16_t ELEMENT;     // the highlighted line of the page, from 1
    int16_t SCREENCOUNT; // the lines the page shows

    // the command loop
    int16_t ACTION;          // the last command key (GETKEY)
    plat::exitproc EXITSAVE; // the exit routine before CONTROLBREAK
};
extern ORDEXSTATE ORDEX;

// The list file's name without its directory ("ABCD.LST").
inline const char* LISTNAME() { return ORDEX.LISTFILE.PATH + ORDEX.FILEPATH.LEN; }

// The file buffer: View reads a clip into it a band of rows at a time, with
// a picture header in front (PICHEADER bytes); the list's loads and saves
// read and write through it.
enum { PICHEADER = 4, BANDBYTES = 512 };
extern uint8_t PICBUFF[PICHEADER + BANDBYTES];

// Every field zero, none of the list's file open, the first line highlighted.
void RESETSTATE();
