// SPDX-License-Identifier: MIT
// The installation dialog: clip name, directory, what to do with a list
// that exists, the first clip number. Every question is asked until it gets
// an acceptable answer; a list that can be neither opened nor created
// starts the questions again, a directory where nothing can be written the
// directory question.
#include "pixor/pixor.h"
#include "common/console.h"
#include "common/dialog.h"
#include "common/version.h"
#include "common/dosname.h"
#include "platform/platform.h"

namespace {

void upcase(char& c)
{
    if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
}

// Reads a whole number: blanks and empty lines are skipped, the number runs
// to the next blank or the end of the line, the rest of the line is dropped.
// False when the text read is not a decimal number; *V is then 0. Values
// beyond the range asked for stay beyond it (kept at 10000 or -10000).
bool readnumber(int16_t* V)
{
    char buf[128];
    int n = 0, i = 0;
    for (;;) {
        n = READLINERAW(buf, 126);
        i = 0;
        while (i < n && buf[i] == ' ') ++i;
        if (i < n) break;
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

// At least two characters, kept in full: the drive and its current
// directory of this moment in front of a relative answer (FULLDIRECTORY).
void askdirectory()
{
    for (;;) {
        WRITE("Full pathname for .GRA and ");
        WRITE(PIX.CLIPNAME);
        WRITE(".LST? ");
        char buf[128];
        const int n = READLINERAW(buf, PIX.DIRPREFIX.capacity() - 1); // and the backslash
        if (n < 2) continue;
        const char drive = PATHDRIVE(buf, n, plat::f_current_drive());
        char cwd[64];
        if (!plat::f_current_dir(drive, cwd)) cwd[0] = 0; // no such drive: the list says so
        char full[sizeof PIX.DIRPREFIX.S];
        const int r = FULLDIRECTORY(buf, n, drive, cwd, full, PIX.DIRPREFIX.capacity());
        if (r == FULLOK) {
            PIX.DIRPREFIX.assign(full);
            return;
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
        upcase(c);
        if (c == 'D' || c == 'A') return c;
    }
}

// The first clip number of a continued list: one a capture can use (below
// LASTNUMBER) and without an image file of any kind.
int16_t askfirstnumber()
{
    for (;;) {
        WRITELN();
        WRITE("What is the first Clip Number to use? ");
        int16_t n;
        if (!readnumber(&n) || n < 0 || n >= LASTNUMBER) continue;
        PSTR<4> text;
        NUMBERTEXT(text, n);
        char tail[9];
        int k = 0;
        for (int i = 0; i < text.LEN; ++i) tail[k++] = text.S[i];
        for (const char* t = ".GRA"; *t; ++t) tail[k++] = *t;
        tail[k] = 0;
        char path[64];
        CLIPPATH(path, tail);
        // a capture creates its image only where DOS finds no file
        const int16_t h = plat::f_open(path, plat::OPEN_READ);
        if (h == -plat::ERR_NOFILE) return n;
        if (h >= 0) plat::f_close(h);
        BOOP();
        WRITE(path);
        WRITE(" already exists.");
        WRITELN();
    }
}

char LISTFILE[64];

bool createlist()
{
    const int16_t h = plat::f_create(LISTFILE);
    if (h < 0) return false;
    return plat::f_close(h);
}

// Whether a file can be written in the directory: a new file (the clip name
// and ".$$0" to ".$$9", the first no file has) made, one byte written to
// it, closed and deleted. A drive may open files for writing and fail every
// write (a CD-ROM drive in some emulators). On a disk without a free
// cluster the byte is not written (a FAT driver may then put it over the
// directory): the new file shows that the directory takes files, and the
// captures say when there is no room.
bool canwrite()
{
    char probe[64];
    char ext[] = ".$$0";
    for (; ext[3] <= '9'; ++ext[3]) {
        CLIPPATH(probe, ext);
        const int16_t h = plat::f_create_new(probe);
        if (h == -plat::ERR_EXISTS) continue;
        if (h < 0) return false;
        uint32_t cluster, freeclusters;
        const bool full = plat::f_space(h, &cluster, &freeclusters) && freeclusters == 0;
        const bool written = full || plat::f_write(h, "$", 1) == 1;
        const bool closed = plat::f_close(h);
        return plat::f_delete(probe) && written && closed;
    }
    return false;
}

} // namespace

void CLIPSETUP()
{
    BOX("Installing PIXOR [" PROGRAMVERSION "]");
    WRITELN();
    bool askname = true;
    for (;;) {
        TEXTCOLOR(7);
        if (askname) ASKCLIPNAME("Four letter name for the clip files? ....", PIX.CLIPNAME);
        askdirectory();
        PIX.CLIPNUMBER = 1;
        CLIPPATH(LISTFILE, ".LST");

        bool ready = false;
        const int16_t h = plat::f_open(LISTFILE, plat::OPEN_READWRITE);
        if (h >= 0) {
            plat::f_close(h);
            if (askdeleteorappend() == 'A') {
                PIX.CLIPNUMBER = askfirstnumber();
                ready = true;
            }
        }
        if (!ready) ready = createlist();
        askname = !ready;
        if (ready && canwrite()) break;

        WRITELN();
        if (ready) {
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
    PIX.X2 = 319;
    PIX.Y2 = 199;
}
