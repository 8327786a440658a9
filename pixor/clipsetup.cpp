// SPDX-License-Identifier: MIT
// The installation dialog: clip name, directory, what to do with a list
// that exists, the first clip number. Every question is asked until it gets
// an acceptable answer, and Esc at any of them leaves without installing; a
// missing drive or directory, or one where nothing can be written, asks for
// the directory again, a list that can be neither opened nor created starts
// the questions again. Nothing is written before the last answer is taken.
#include "pixor/pixor.h"
#include "common/console.h"
#include "common/dialog.h"
#include "common/version.h"
#include "common/dosname.h"
#include "platform/platform.h"
#include "common/textout.h"
#include "platform/mode9.h"
#include "common/lineinput.h"

namespace {

void upcase(char& c)
{
    if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
}

// Reads a whole number: an empty or blank line gives OFFER, or is skipped
// when OFFER is negative; the number runs to the next blank or the end of
// the line, the rest of the line is dropped. False when the text read is
// not a decimal number; *V is then 0. Values beyond the range asked for
// stay beyond it (kept at 10000 or -10000).
bool readnumber(int16_t* V, int16_t OFFER)
{
    char buf[128];
    int n = 0, i = 0;
    for (;;) {
        n = READANSWER(buf, 126);
        i = 0;
        while (i < n && buf[i] == ' ') ++i;
        if (i < n) break;
        if (OFFER >= 0) {
            *V = OFFER;
            return true;
        }
    }
    bool negative = false;
    if (buf[i] == '+' || buf[i] == '-') negative = buf[i++] == '-';
    int32_t v = 0;
    int digits = 0;
    for (; i < n && buf[i] != ' '; ++i) {
        if (buf[i] < '0' || buf[i] > '9') {
            *V = 0;
            return false;
        }
        if (v < 10000) v = v * 10 + (buf[i] - '0');
        ++digits;
    }
    if (v > 10000) v = 10000;
    *V = (int16_t)(negative ? -v : v);
    return digits > 0;
}

// TEXT on the row when it fits there, else on the next row without its
// leading blanks.
void writefitting(const char* TEXT)
{
    int n = 0;
    while (TEXT[n]) ++n;
    if (plat::con_col() - 1 + n > 80) {
        WRITELN();
        while (*TEXT == ' ') ++TEXT;
    }
    WRITE(TEXT);
}

void writepath(const char* TAIL)
{
    WRITE(PIX.DIRPREFIX);
    WRITE(PIX.CLIPNAME);
    WRITE(TAIL);
}

void askagain(const char* WHY)
{
    BOOP();
    WRITE(WHY);
    WRITE("  Please try again.");
    WRITELN();
}

// The directory answer held in DIRPREFIX names no directory.
void nodirectory()
{
    BOOP();
    writefitting("Directory ");
    writefitting(PIX.DIRPREFIX.S);
    writefitting(" does not exist.");
    writefitting("  Please try again.");
    WRITELN();
}

char LISTFILE[64];

// At least two characters, kept in full: the drive and its current
// directory of this moment in front of a relative answer (FULLDIRECTORY).
// The drive and the directory must exist; LISTFILE is then bound.
void askdirectory()
{
    for (;;) {
        WRITE("Full pathname for .GRA and ");
        WRITE(PIX.CLIPNAME);
        WRITE(".LST? ");
        char buf[128];
        const int n = READANSWER(buf, PIX.DIRPREFIX.capacity() - 1); // and the backslash
        if (n < 2) {
            askagain("The pathname must have two characters or more.");
            continue;
        }
        const char drive = PATHDRIVE(buf, n, plat::f_current_drive());
        char cwd[64];
        if (!plat::f_current_dir(drive, cwd)) {
            char why[] = "Drive ?: does not exist.";
            why[6] = drive;
            askagain(why);
            continue;
        }
        char full[sizeof PIX.DIRPREFIX.S];
        const int r = FULLDIRECTORY(buf, n, drive, cwd, full, PIX.DIRPREFIX.capacity());
        if (r == FULLOK) {
            PIX.DIRPREFIX.assign(full);
            CLIPBASEPATH(LISTFILE, ".LST");
            const int16_t h = plat::f_open(LISTFILE, plat::OPEN_READ);
            if (h >= 0) plat::f_close(h);
            if (h != -plat::ERR_NOPATH) return;
            nodirectory();
            continue;
        }
        static_assert(sizeof PIX.DIRPREFIX.S == 50 + 1, "the count in the message");
        askagain(r == FULLTOOLONG ? "The full pathname has more than 50 characters."
                                  : "There is no directory above the root.");
    }
}

// The existing-list question; 'D' or 'A'.
char askdeleteorappend()
{
    for (;;) {
        WRITELN();
        writepath(".LST already exists.");
        WRITELN();
        WRITE("Do you want to ");
        TEXTCOLOR(15);
        WRITE("D");
        TEXTCOLOR(7);
        WRITE("elete it?");
        WRITELN();
        WRITE("            or ");
        TEXTCOLOR(15);
        WRITE("A");
        TEXTCOLOR(7);
        WRITE("ppend to it?");
        WRITELN();
        char c = (char)plat::key_read();
        if (c == 27 || c == 3) LEAVESETUP();
        upcase(c);
        if (c == 'D' || c == 'A') return c;
    }
}

// True when clip number N's file (its path into PATH, 64 bytes) is not
// there: a capture creates its image only where DOS finds no file.
bool numberfree(int16_t n, char* path)
{
    PSTR<4> text;
    NUMBERTEXT(text, n);
    char tail[9];
    int k = 0;
    for (int i = 0; i < text.LEN; ++i) tail[k++] = text.S[i];
    for (const char* t = ".GRA"; *t; ++t) tail[k++] = *t;
    tail[k] = 0;
    CLIPBASEPATH(path, tail);
    const int16_t h = plat::f_open(path, plat::OPEN_READ);
    if (h >= 0) plat::f_close(h);
    return h == -plat::ERR_NOFILE;
}

// The number after the highest of the list's clips (lines whose file name
// is the clip name, digits and .GRA), 1 when there is none; the list's
// text by the readers' rule (CR, LF, Ctrl-Z end no name but their line's).
int16_t nextlistnumber()
{
    const int16_t h = plat::f_open(LISTFILE, plat::OPEN_READ);
    if (h < 0) return 1;
    int16_t highest = 0;
    char name[12];
    int col = 0;
    uint8_t block[128];
    for (;;) {
        const int32_t got = plat::f_read(h, block, sizeof block);
        for (int32_t i = 0; i <= got; ++i) {
            const char c = i < got ? (char)block[i] : '\n'; // the end ends the last line
            if (c == 26) continue;
            if (c != '\r' && c != '\n') {
                if (col < 12) name[col] = c;
                ++col;
                continue;
            }
            int n = col < 12 ? col : 12, k = 4, v = 0;
            col = 0;
            while (n > 0 && name[n - 1] == ' ') --n;
            if (n < 9 || !SAMENAME(name, PIX.CLIPNAME.S, 4)) continue;
            for (; k < n - 4 && name[k] >= '0' && name[k] <= '9'; ++k) v = v * 10 + (name[k] - '0');
            if (k > 4 && k == n - 4 && SAMENAME(name + k, ".GRA", 4) && v > highest) highest = (int16_t)v;
        }
        if (got < (int32_t)sizeof block) break;
    }
    plat::f_close(h);
    return (int16_t)(highest + 1);
}

// The first clip number of a continued list: one a capture can use (below
// LASTNUMBER) and without an image file of any kind. The number after the
// list's last clip is offered, Enter alone takes it.
int16_t askfirstnumber()
{
    char path[64];
    int16_t offer = nextlistnumber();
    while (offer < LASTNUMBER && !numberfree(offer, path)) ++offer; // offered only when free
    for (;;) {
        WRITELN();
        WRITE("What is the first Clip Number to use? ");
        if (offer < LASTNUMBER) {
            PSTR<4> text;
            NUMBERTEXT(text, offer);
            WRITE("(Enter for ");
            WRITE(text);
            WRITE(") ");
        }
        int16_t n;
        const bool number = readnumber(&n, offer < LASTNUMBER ? offer : -1);
        if (!number || n < 0 || n >= LASTNUMBER) {
            static_assert(LASTNUMBER == 9998 + 1, "the range in the message");
            askagain(number ? "Clip Numbers go from 0 to 9998." : "That is not a whole number.");
            continue;
        }
        if (numberfree(n, path)) return n;
        BOOP();
        WRITE(path);
        WRITE(" already exists.");
        WRITELN();
    }
}

bool createlist()
{
    const int16_t h = plat::f_create(LISTFILE);
    if (h < 0) return false;
    return plat::f_close(h);
}

// Whether a file can be written in the directory: a new file (the clip name
// and ".$$0" to ".$$9", the first that neither a file nor a directory has)
// made, one byte written to it, closed and deleted. A drive may open files
// for writing and fail every write (a CD-ROM drive in some emulators). On a
// disk without a free cluster the byte is not written (a FAT driver may then
// put it over the directory): the new file shows that the directory takes
// files, and the captures say when there is no room.
enum { WRITABLE, NOTWRITABLE, NOPROBENAME };
int canwrite()
{
    char probe[64];
    char ext[] = ".$$0";
    for (; ext[3] <= '9'; ++ext[3]) {
        CLIPBASEPATH(probe, ext);
        const int16_t h = plat::f_create_new(probe); // a directory's name counts as taken
        if (h == -plat::ERR_EXISTS) continue;
        if (h < 0) return NOTWRITABLE;
        uint32_t cluster, freeclusters;
        const bool full = plat::f_space(h, &cluster, &freeclusters) && freeclusters == 0;
        const bool written = full || plat::f_write(h, "$", 1) == 1;
        const bool closed = plat::f_close(h);
        return plat::f_delete(probe) && written && closed ? WRITABLE : NOTWRITABLE;
    }
    return NOPROBENAME;
}

} // namespace

void CLIPSETUP()
{
    BOX("Installing PIXOR [" PROGRAMVERSION "]");
    WRITE("Esc leaves without installing.");
    WRITELN();
    bool askname = true;
    for (;;) {
        TEXTCOLOR(7);
        if (askname) ASKCLIPNAME("Four letter name for the clip files? ....", PIX.CLIPNAME);
        askdirectory();
        PIX.CLIPNUMBER = 1;

        bool append = false;
        const int16_t h = plat::f_open(LISTFILE, plat::OPEN_READWRITE);
        if (h >= 0) {
            plat::f_close(h);
            if (askdeleteorappend() == 'A') {
                PIX.CLIPNUMBER = askfirstnumber();
                append = true;
            }
        }
        // checked before the list is made or emptied: a refusal writes nothing
        const int probe = canwrite();
        const bool writable = probe == WRITABLE;
        if (writable && (append || createlist())) break;
        askname = writable;

        WRITELN();
        if (probe == NOPROBENAME) {
            writepath(".$$0 to .$$9 are all taken:");
            writefitting(" PIXOR needs one of these names free.");
            writefitting("  Please try again.");
        } else if (!writable) {
            writefitting("Cannot write in ");
            writefitting(PIX.DIRPREFIX.S);
            writefitting(" -- write-protected or read-only drive?");
            writefitting("  Please try again.");
        } else {
            WRITE("Disk error: ");
            writepath(".LST invalid?");
            WRITELN();
            WRITE("Bad pathname?  Please try again.");
        }
        WRITELN();
        WRITELN();
    }
    PIX.X1 = 0;
    PIX.Y1 = 0;
    PIX.X2 = mode9::MAXX;
    PIX.Y2 = mode9::MAXY;
}
