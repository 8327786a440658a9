// SPDX-License-Identifier: MIT
// The work list and its clip list file: loading, saving, the orderly finish.
#include "ordex/worklist.h"
#include "common/console.h"
#include "common/diskwrite.h"
#include "common/dosname.h"
#include "common/zul.h"
#include "common/yesno.h"
#include "common/textout.h"

// The list's loads and saves read through PICBUFF: no View is under way
// while they run.
enum { CHUNK = 512 };
static uint8_t* const FILEBUF = PICBUFF;
static_assert(CHUNK <= sizeof PICBUFF, "the file buffer lies in PICBUFF");

// FNV-1a over the bytes of the clip list file.
static const uint32_t HASHSTART = 2166136261u;
static uint32_t HASHBYTES(uint32_t H, const uint8_t* B, int N)
{
    for (int i = 0; i < N; ++i) {
        H ^= B[i];
        H *= 16777619u;
    }
    return H;
}

// Reads on from the current position of an open file, up to LIMIT bytes,
// hashing them; stops early at the end of the file or on a failed read.
// COUNT gets the number of bytes hashed.
static uint32_t HASHFILE(int16_t H, uint32_t LIMIT, uint32_t* COUNT)
{
    uint32_t HASH = HASHSTART;
    uint32_t GOT = 0;
    while (GOT < LIMIT) {
        uint32_t WANT = LIMIT - GOT;
        if (WANT > CHUNK) WANT = CHUNK;
        int32_t R = plat::f_read(H, FILEBUF, (uint16_t)WANT);
        if (R <= 0) break;
        HASH = HASHBYTES(HASH, FILEBUF, (int)R);
        GOT += (uint32_t)R;
    }
    *COUNT = GOT;
    return HASH;
}

enum : uint32_t { UNKNOWNLENGTH = 0xFFFFFFFFu };

// Notes what the loaded list was made of: its text, up to the last text
// byte. What PIXOR appends later lies beyond.
static void REMEMBERFILE(int16_t H, uint32_t LENGTH)
{
    ORDEX.LOADEDLENGTH = UNKNOWNLENGTH; // nothing will be copied, nothing erased
    ORDEX.LOADEDHASH = 0;
    if (plat::f_seek(H, 0, plat::SEEK_FROM_START) != 0) return;
    uint32_t N;
    uint32_t HASH = HASHFILE(H, LENGTH, &N);
    if (N != LENGTH) return;
    ORDEX.LOADEDHASH = HASH;
    ORDEX.LOADEDLENGTH = N;
}

// Opens the clip list file and reads it through the part that was loaded.
// The handle is left after those bytes; -1 when the file is gone or no
// longer starts with them.
static int16_t OPENPASTLOADED(const char* LST)
{
    if (ORDEX.LOADEDLENGTH == UNKNOWNLENGTH) return -1;
    int16_t H = plat::f_open(LST, plat::OPEN_READ);
    if (H < 0) return -1;
    uint32_t N;
    uint32_t HASH = HASHFILE(H, ORDEX.LOADEDLENGTH, &N);
    if (N == ORDEX.LOADEDLENGTH && HASH == ORDEX.LOADEDHASH) return H;
    plat::f_close(H);
    return -1;
}

int16_t LOADLIST(LISTFILETYPE& F)
{
    F.HANDLE = plat::f_open(F.PATH, plat::OPEN_READ);
    F.OPENERROR = F.HANDLE < 0 ? (int16_t)-F.HANDLE : 0;
    F.LOAD = F.HANDLE >= 0 ? CONVERTFROMASCII(F) : (int16_t)LOADUNREADABLE;
    return F.LOAD;
}

int16_t CONVERTFROMASCII(LISTFILETYPE& F)
{
    ORDEX.LISTMAX = 0;
    ORDEX.PAGEMAX = 0;
    ORDEX.TAILLINES = 0;
    ORDEX.BADLINE = 0;
    ORDEX.LISTLIKE = false;
    ORDEX.LOADEDLENGTH = UNKNOWNLENGTH;
    if (F.HANDLE < 0) return F.LOAD = LOADGONE;
    LINEREADER READER;
    READER.start(F.HANDLE);
    int16_t RESULT = LOADED;
    int32_t NUMBER = 0;
    bool ENDED = true;
    uint32_t HELDEND = 0;
    int N;
    char LINE[LINECHARS];
    while (READER.next(LINE, N)) {
        ++NUMBER;
        ENDED = READER.ENDED;
        if (READER.NULCOLUMN != 0 || NAMERUNSON(LINE, N)) {
            ORDEX.BADLINE = NUMBER;
            RESULT = LOADNOTALIST;
            break;
        }
        if (N == 0) continue;
        if (ORDEX.LISTMAX == LISTSIZE) { // kept on the disk, not held
            ++ORDEX.TAILLINES;
            continue;
        }
        if (ORDEX.LISTMAX > 0 && ORDEX.LISTMAX % PAGELINES == 0) ++ORDEX.PAGEMAX;
        ++ORDEX.LISTMAX;
        RECORDFROMLINE(LINE, N, ORDEX.LIST[ORDEX.LISTMAX]);
        ORDEX.ORIGIN[ORDEX.LISTMAX] = (uint16_t)ORDEX.LISTMAX;
        if (N > LINENAMEWIDTH && DOSFILENAME(ORDEX.LIST[ORDEX.LISTMAX].FILENAME)) ORDEX.LISTLIKE = true;
        HELDEND = (uint32_t)READER.offset();
    }
    if (READER.FAILED) RESULT = LOADUNREADABLE;
    const uint32_t TEXTEND = (uint32_t)READER.TEXTEND;
    ORDEX.TAILSTART = ORDEX.TAILLINES > 0 ? HELDEND : TEXTEND;
    ORDEX.LOADEDUNENDED = !ENDED;
    if (RESULT == LOADED) REMEMBERFILE(F.HANDLE, TEXTEND);
    plat::f_close(F.HANDLE);
    F.HANDLE = -1;
    if (RESULT == LOADED && ORDEX.LOADEDLENGTH == UNKNOWNLENGTH) RESULT = LOADUNREADABLE;
    return F.LOAD = RESULT;
}

int16_t LISTFILESTATE(const LISTFILETYPE& F)
{
    if (!EXISTS(F.PATH)) return LISTGONE;
    int16_t H = OPENPASTLOADED(F.PATH);
    if (H < 0) return LISTCHANGED;
    int16_t STATE = LISTASLOADED;
    for (;;) {
        int32_t R = plat::f_read(H, FILEBUF, CHUNK);
        if (R < 0) STATE = LISTCHANGED; // unknown: not ours to erase
        if (R <= 0) break;
        for (int I = 0; I < (int)R; ++I)
            if (FILEBUF[I] != '\r' && FILEBUF[I] != '\n' && FILEBUF[I] != 0x1A && STATE == LISTASLOADED)
                STATE = LISTGROWN;
    }
    plat::f_close(H);
    return STATE;
}

bool NAMEDINTAIL(const PSTR<12>& NAME)
{
    if (ORDEX.TAILLINES == 0) return false;
    int16_t H = OPENPASTLOADED(ORDEX.LISTFILE.PATH);
    if (H < 0 || plat::f_seek(H, (int32_t)ORDEX.TAILSTART, plat::SEEK_FROM_START) != (int32_t)ORDEX.TAILSTART) {
        if (H >= 0) plat::f_close(H);
        return true;
    }
    LINEREADER READER;
    READER.start(H);
    READER.BASE = (int32_t)ORDEX.TAILSTART;
    bool NAMED = false;
    char LINE[LINECHARS];
    int N;
    LISTTYPE R;
    while (!NAMED && READER.offset() < (int32_t)ORDEX.LOADEDLENGTH && READER.next(LINE, N)) {
        RECORDFROMLINE(LINE, N, R);
        NAMED = N > 0 && SAMEFILE(R.FILENAME, NAME);
    }
    if (READER.FAILED) NAMED = true;
    plat::f_close(H);
    return NAMED;
}

static int NAMELENGTH(const char* S)
{
    int N = 0;
    while (S[N]) ++N;
    return N;
}

bool NAMEDBYOTHERLIST(const PSTR<12>& NAME, char* OUT13)
{
    char PATH[PATHSIZE];
    LISTPATH(ORDEX.FILEPATH.S, "*", ".LST", PATH);
    plat::finddata F;
    for (bool MORE = plat::f_find_first(PATH, 0, &F); MORE; MORE = plat::f_find_next(&F)) {
        const int N = NAMELENGTH(F.name);
        if (SAMEFILE(F.name, N, LISTNAME(), 8)) continue;
        CLIPPATH(ORDEX.FILEPATH.S, F.name, N, PATH);
        const int16_t H = plat::f_open(PATH, plat::OPEN_READ);
        bool NAMED = H < 0;
        if (H >= 0) {
            LINEREADER READER;
            READER.start(H);
            char LINE[LINECHARS];
            int K;
            LISTTYPE R;
            while (!NAMED && READER.next(LINE, K)) {
                RECORDFROMLINE(LINE, K, R);
                NAMED = K > 0 && SAMEFILE(R.FILENAME, NAME);
            }
            NAMED = NAMED || READER.FAILED;
            plat::f_close(H);
        }
        if (NAMED) {
            for (int I = 0; I <= N; ++I) OUT13[I] = F.name[I];
            return true;
        }
    }
    return false;
}

bool EXISTS(const char* PATH)
{
    int16_t H = plat::f_open(PATH, plat::OPEN_READ);
    if (H < 0) return false;
    plat::f_close(H);
    return true;
}

bool WRITABLE(const char* PATH)
{
    int16_t H = plat::f_open(PATH, plat::OPEN_WRITE);
    if (H < 0) return false;
    plat::f_close(H);
    return true;
}

// A name beside the list that neither a file nor a directory has:
// FILENAME4 + ".$$0" .. ".$$9". NAMESTAKEN when there is none.
static bool FREENAME(char* OUT)
{
    char EXT[] = ".$$0";
    plat::finddata F;
    for (char D = '0'; D <= '9'; ++D) {
        EXT[3] = D;
        LISTPATH(ORDEX.FILEPATH.S, ORDEX.FILENAME4.S, EXT, OUT);
        if (!plat::f_find_first(OUT, plat::ATTR_HIDDEN | plat::ATTR_SYSTEM | plat::ATTR_DIRECTORY, &F)) return true;
    }
    ORDEX.NAMESTAKEN = true;
    return false;
}

// What a save has written so far: its length and hash, and whether its
// text ends with a line end (or there is none).
struct SAVEOUT {
    int16_t H;
    bool OK;
    bool ENDED;
    uint32_t LENGTH, HASH;
};

static void PUTOUT(SAVEOUT& O, const void* B, int N)
{
    if (N <= 0 || !O.OK) return;
    if (WRITEFILE(O.H, B, (uint16_t)N) != N) O.OK = false;
    const uint8_t* P = (const uint8_t*)B;
    O.HASH = HASHBYTES(O.HASH, P, N);
    O.LENGTH += (uint32_t)N;
    for (int I = N; I-- > 0;) // Ctrl-Z bytes are no text: the byte before them counts
        if (P[I] != 0x1A) {
            O.ENDED = P[I] == '\r' || P[I] == '\n';
            break;
        }
}

// Copies bytes FROM..TO of the open file H to the save.
static void COPYBYTES(SAVEOUT& O, int16_t H, uint32_t FROM, uint32_t TO)
{
    if (FROM >= TO || !O.OK) return;
    if (plat::f_seek(H, (int32_t)FROM, plat::SEEK_FROM_START) != (int32_t)FROM) {
        O.OK = false;
        return;
    }
    while (FROM < TO && O.OK) {
        uint32_t WANT = TO - FROM;
        if (WANT > CHUNK) WANT = CHUNK;
        if (plat::f_read(H, FILEBUF, (uint16_t)WANT) != (int32_t)WANT) {
            O.OK = false;
            break;
        }
        PUTOUT(O, FILEBUF, (int)WANT);
        FROM += WANT;
    }
}

// Entry I in list form; ENDED: with CR LF. An entry after a last line that
// had no line end starts with one.
static void PUTENTRY(SAVEOUT& O, int16_t I, bool ENDED)
{
    static const char CRLF[2] = {'\r', '\n'};
    if (!O.ENDED) PUTOUT(O, CRLF, 2);
    char OUT[LINECHARS];
    LINEFROMRECORD(ORDEX.LIST[I], OUT);
    PUTOUT(O, OUT, LINECHARS);
    if (ENDED) PUTOUT(O, CRLF, 2);
}

// The loaded text up to TAILSTART, line by line by the reading rule: an
// empty line stays, the line of an entry kept as read is copied byte for
// byte, a changed entry goes in list form in its place, the line of an
// entry removed (or SKIP) goes. Entries the file no longer holds go in list
// form where they stand in the list. RAW is a second handle of the same
// file for the copies. With no file (H < 0), the whole list in list form.
static void PUTLOADED(SAVEOUT& O, int16_t H, int16_t RAW, int16_t SKIP)
{
    LINEREADER READER;
    READER.start(H);
    if (H >= 0 && plat::f_seek(H, 0, plat::SEEK_FROM_START) != 0) O.OK = false;
    char LINE[LINECHARS];
    int N;
    int16_t J = 1;
    uint16_t NUMBER = 0;
    while (H >= 0 && O.OK && READER.offset() < (int32_t)ORDEX.TAILSTART) {
        const uint32_t FROM = (uint32_t)READER.offset();
        if (!READER.next(LINE, N)) break;
        const uint32_t TO = (uint32_t)READER.offset();
        if (N == 0) {
            COPYBYTES(O, RAW, FROM, TO);
            continue;
        }
        ++NUMBER;
        for (; J <= ORDEX.LISTMAX && ORDEX.ORIGIN[J] == 0; ++J)
            if (J != SKIP) PUTENTRY(O, J, true);
        if (J > ORDEX.LISTMAX) continue;
        const uint16_t AT = ORDEX.ORIGIN[J];
        if ((AT & ~CHANGEDENTRY) != NUMBER) continue; // an entry removed
        if (J == SKIP) {
        } else if (AT & CHANGEDENTRY) {
            PUTENTRY(O, J, READER.ENDED);
        } else {
            COPYBYTES(O, RAW, FROM, TO);
        }
        ++J;
    }
    if (READER.FAILED) O.OK = false;
    for (; J <= ORDEX.LISTMAX; ++J)
        if (J != SKIP) PUTENTRY(O, J, true);
}

// Copies to the save the lines past the held entries (they stay part of
// the loaded text) and then what was appended to the clip list file since
// it was loaded; H is the file, which still starts with the text loaded.
static void COPYREST(int16_t H, SAVEOUT& O)
{
    COPYBYTES(O, H, ORDEX.TAILSTART, ORDEX.LOADEDLENGTH);
    if (plat::f_seek(H, (int32_t)ORDEX.LOADEDLENGTH, plat::SEEK_FROM_START) != (int32_t)ORDEX.LOADEDLENGTH)
        O.OK = false;
    // the loaded text was unended and the save ends with a line end: the one
    // PIXOR put before its line is already there
    bool SKIPEND = ORDEX.TAILLINES == 0 && ORDEX.LOADEDUNENDED && ORDEX.LOADEDLENGTH > 0 && O.ENDED;
    while (O.OK) {
        int32_t R = plat::f_read(H, FILEBUF, CHUNK);
        if (R < 0) O.OK = false;
        if (R <= 0) break;
        int FROM = 0, N = (int)R;
        if (SKIPEND) {
            if (FILEBUF[0] == '\r') ++FROM;
            if (FROM < N && FILEBUF[FROM] == '\n') ++FROM;
            SKIPEND = false;
        }
        if (N > FROM && WRITEFILE(O.H, FILEBUF + FROM, (uint16_t)(N - FROM)) != N - FROM) O.OK = false;
    }
}

bool CONVERTTOASCII(int16_t SKIP)
{
    const char* const LST = ORDEX.LISTFILE.PATH;
    char TMP[PATHSIZE], BAK[PATHSIZE];
    ORDEX.NAMESTAKEN = false;
    if (!FREENAME(TMP)) return false;
    int16_t H = plat::f_create(TMP);
    if (H < 0) {
        plat::f_delete(TMP);
        return false;
    }
    SAVEOUT O = {H, true, true, 0, HASHSTART};
    int16_t OLD = OPENPASTLOADED(LST);
    int16_t RAW = OLD >= 0 ? plat::f_open(LST, plat::OPEN_READ) : -1;
    // a file that is not the one loaded gets the list in list form; the
    // lines past the held entries cannot be kept then
    if ((OLD >= 0 && RAW < 0) || (OLD < 0 && ORDEX.TAILLINES > 0)) O.OK = false;
    PUTLOADED(O, OLD, RAW, SKIP);
    if (RAW >= 0) plat::f_close(RAW);
    const uint32_t SAVED = O.LENGTH;
    const bool ENDED = O.ENDED;
    if (OLD >= 0) COPYREST(OLD, O);
    if (OLD >= 0) plat::f_close(OLD);
    if (!plat::f_close(H)) O.OK = false;
    if (!O.OK) {
        plat::f_delete(TMP);
        return false;
    }
    // DOS cannot rename onto an existing file: old -> backup, new -> list,
    // then drop the backup; undone when the second step fails. A read-only
    // list stays as it is.
    bool HAVEOLD = EXISTS(LST);
    if (HAVEOLD && (!WRITABLE(LST) || !FREENAME(BAK) || !plat::f_rename(LST, BAK))) {
        plat::f_delete(TMP);
        return false;
    }
    if (!plat::f_rename(TMP, LST)) {
        if (!HAVEOLD || plat::f_rename(BAK, LST)) plat::f_delete(TMP);
        return false;
    }
    if (HAVEOLD) plat::f_delete(BAK);
    // The file now starts with the list as saved and the lines past it; what
    // PIXOR adds lies after. Each entry is the line it was written as.
    if (ORDEX.TAILLINES == 0) ORDEX.LOADEDUNENDED = !ENDED;
    ORDEX.TAILSTART = ORDEX.TAILLINES > 0 ? SAVED : O.LENGTH;
    ORDEX.LOADEDLENGTH = O.LENGTH;
    ORDEX.LOADEDHASH = O.HASH;
    uint16_t NUMBER = 0;
    for (int16_t I = 1; I <= ORDEX.LISTMAX; ++I) ORDEX.ORIGIN[I] = I == SKIP ? 0 : ++NUMBER;
    return true;
}

bool SAVELIST(int16_t SKIP)
{
    if (!CONVERTTOASCII(SKIP)) return false;
    ORDEX.FILECHANGED = false;
    return true;
}

static void CANNOTWRITE()
{
    BOOP();
    BOX("ORDEX problem ... ");
    TEXTCOLOR(PLAINTEXT);
    WRITELN();
    WRITELN();
    WRITE(ORDEX.FILENAME4);
    if (ORDEX.NAMESTAKEN) {
        WRITE(".LST could not be written: ");
        WRITE(ORDEX.FILENAME4);
        WRITE(".$$0 to .$$9 are all taken.");
    } else {
        WRITE(".LST could not be written.  Is the disk full or write-protected?");
    }
    WRITELN();
    WRITE("The list file was left as it was; changes since its last save are not in it.");
    WRITELN();
}

bool QUITSAVED()
{
    if (!ORDEX.FILECHANGED || SAVELIST()) return true;
    CANNOTWRITE();
    WRITELN();
    YNPROMPT P = {"Leave ORDEX without saving them?   ", YNPLAIN, false, true, 1, QUITPROMPTROW};
    if (YESNO(P) == 'N') return false;
    ORDEX.FILECHANGED = false; // given up: the finish does not try again
    return true;
}

void FINISHUP()
{
    if (ORDEX.FILECHANGED && !SAVELIST()) {
        CANNOTWRITE();
        CONFIRM();
    }
    TEXTBACKGROUND(SCREENBACK);
    TEXTCOLOR(PLAINTEXT);
    plat::con_clear();
    CURSOR(true);
    ORDEX.FINISHED = true;
}
