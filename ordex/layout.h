// SPDX-License-Identifier: MIT
// ORDEX's text screen, in one place: the rows and columns (from 1) where the
// list screen, the commands and the prompts write, and the widths of an
// entry's fields. The column header, the entry rows and the fields the
// commands edit all read it.
#pragma once

enum {
    PAGELINES = 10, // entries a page shows

    // rows of the list screen
    HEADERROW = 6,    // the column header
    SCREENOFFSET = 7, // entry n of a page is on row n + 7: rows 8..17
    MOREROW = 19,     // "[more]"
    TAILROW = 20,     // the note on the lines past the entries held
    BARTOP = 23,      // the command bar's frame: rows 23..25
    BARROW = 24,      // its keys
    FRAMEWIDTH = 77,  // the frame's inside, columns 2..78

    // an entry's row: the file name, width " x " height, the size, the description
    NAMECOL = 1,
    NAMEWIDTH = 12, // what Rename takes
    NAMECOLS = 15,  // the name and the blanks after it
    WIDTHCOL = NAMECOL + NAMECOLS,
    NUMBERWIDTH = 3, // the width and the height
    BYCOLS = 3,      // " x "
    HEIGHTCOL = WIDTHCOL + NUMBERWIDTH + BYCOLS,
    SIZEGAP = 2,
    SIZECOL = HEIGHTCOL + NUMBERWIDTH + SIZEGAP,
    SIZEWIDTH = 5,
    DESCGAP = 4,
    DESCCOL = SIZECOL + SIZEWIDTH + DESCGAP,
    DESCWIDTH = 40,
    ROWEND = DESCCOL + DESCWIDTH - 1, // an entry's last column, 75

    // prompts and messages on an entry's row
    MESSAGECOL = 14,     // a message (ROWMESSAGE), the missing-file question
    ERASEPROMPTCOL = 16, // "Erase this file?"

    // the empty list and the quitting prompts
    EMPTYROW = 8,       // "No files in Work List."
    EMPTYPROMPTROW = 9, // "Erase ....LST?"
    QUITPROMPTROW = 9,  // "Leave ORDEX without saving them?" below the failed save's box
    SAVEPROMPTROW = 5,  // "Save the list file?" after Ctrl-Break
};

// ORDEX's colours, by what they show: text colours 0..15, backgrounds 0..7.
enum {
    SCREENBACK = 0,      // the screen's background
    PLAINTEXT = 7,       // the setup dialog, the problem boxes, an entry's line
    BRIGHTTEXT = 15,     // the title, the highlighted line, prompts and messages on a row
    HEADERCOLOR = 10,    // the column header, "[more]", the command bar's frame
    TAILCOLOR = 14,      // the note on the lines past the entries held
    BARKEYCOLOR = 15,    // a key's letter in the command bar, PgUp, PgDn
    BARWORDCOLOR = 7,    // the rest of its word
    HIGHLIGHTBACK = 2,   // the highlighted entry
    FIELDBACK = 7,       // a field being typed in (Describe, Rename)
    ERASEBACK = 4,       // the Erase question
    REFUSEDBACK = 4,     // a refusal or failure told on an entry's row
    MISSINGBACK = 1,     // the missing-file question
    KEPTBACK = 1,        // a file kept because another entry or list names it
    UNREADABLEBACK = 3,  // the unreadable-file message
    EMPTYPROMPTBACK = 5, // the question to erase an emptied list
    NOTICEBACK = 4,      // the notice of a run-time error
};

// The command bar: each key's letter (white) and the rest of its word.
enum {
    ARROWSCOL = 4,
    VIEWCOL = 23,
    DESCRIBECOL = 29,
    ERASECOL = 39,
    RENAMECOL = 46,
    QUITCOL = 54,
    PGUPCOL = 69,
    PGDNCOL = 74,
};

// The column header; its words stand over the fields.
constexpr char COLUMNHEADER[] = "FileName      Width Height Size    Description";

constexpr int HEADERCOL(const char* WORD)
{
    for (int I = 0; COLUMNHEADER[I]; ++I) {
        int K = 0;
        while (WORD[K] && COLUMNHEADER[I + K] == WORD[K]) ++K;
        if (!WORD[K]) return I + 1;
    }
    return 0;
}
static_assert(HEADERCOL("FileName") == NAMECOL, "the header's words stand over the fields");
static_assert(HEADERCOL("Width") == WIDTHCOL - 1 && HEADERCOL("Height") == HEIGHTCOL - 1, "header");
static_assert(HEADERCOL("Size") == SIZECOL + 1 && HEADERCOL("Description") == DESCCOL, "header");
static_assert(ROWEND == 75 && NAMEWIDTH < NAMECOLS, "an entry's row");
