// SPDX-License-Identifier: MIT
// The work list and its clip list file: loading, saving, the orderly finish.
#include "ordex/worklist.h"
#include "common/console.h"
#include "common/diskwrite.h"
#include "common/dosname.h"
#include "common/zul.h"
#include "common/yesno.h"
#include "common/textout.h"

// The list's loads and saves read through the start of PICBUFF: no View is
// under way while they run.
enum { CHUNK = 512 };
static uint8_t* const FILEBUF = PICBUFF;
static_assert((int)CHUNK <= (int)PICTUREBYTES, "the file buffer lies in PICBUFF");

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

static void LISTFILEPATH(char* PATH) { LISTPATH(ORDEX.FILEPATH.S, ORDEX.FILENAME4.S, ".LST", PATH); }

int16_t CONVERTFROMASCII()
{
    ORDEX.LISTMAX = 0;
    ORDEX.PAGEMAX = 0;
    ORDEX.TAILLINES = 0;
    ORDEX.BADLINE = 0;
    ORDEX.LOADEDLENGTH = UNKNOWNLENGTH;
    if (ORDEX.FTEXT < 0) {
        char PATH[PATHSIZE];
        LISTFILEPATH(PATH);
        ORDEX.FTEXT = plat::f_open(PATH, plat::OPEN_READ);
    }
    if (ORDEX.FTEXT < 0) return LOADGONE; // gone since the setup dialog opened it
    LINEREADER READER;
    READER.start(ORDEX.FTEXT);
    int16_t RESULT = LOADED;
    int32_t NUMBER = 0;
    bool ENDED = true;
    uint32_t HELDEND = 0;
    int N;
    while (READER.next(ORDEX.LINE.S, N)) {
        ++NUMBER;
        ENDED = READER.ENDED;
        if (READER.NULCOLUMN != 0 || NAMERUNSON(ORDEX.LINE.S, N)) {
            ORDEX.BADLINE = NUMBER;
            RESULT = LOADNOTALIST;
            break;
        }
        ORDEX.LINE.LEN = (uint8_t)N;
        ORDEX.LINE.S[N] = 0;
        if (N == 0) continue;
        if (ORDEX.LISTMAX == LISTSIZE) { // kept on the disk, not held
            ++ORDEX.TAILLINES;
            continue;
        }
        if (ORDEX.LISTMAX > 0 && ORDEX.LISTMAX % PAGELINES == 0) ++ORDEX.PAGEMAX;
        ++ORDEX.LISTMAX;
        RECORDFROMLINE(ORDEX.LINE.S, N, ORDEX.LIST[ORDEX.LISTMAX]);
        HELDEND = (uint32_t)READER.offset();
    }
    if (READER.FAILED) RESULT = LOADUNREADABLE;
    const uint32_t TEXTEND = (uint32_t)READER.TEXTEND;
    ORDEX.TAILSTART = ORDEX.TAILLINES > 0 ? HELDEND : TEXTEND;
    ORDEX.LOADEDUNENDED = !ENDED;
    if (RESULT == LOADED) REMEMBERFILE(ORDEX.FTEXT, TEXTEND);
    plat::f_close(ORDEX.FTEXT);
    ORDEX.FTEXT = -1;
    if (RESULT == LOADED && ORDEX.LOADEDLENGTH == UNKNOWNLENGTH) RESULT = LOADUNREADABLE;
    return RESULT;
}

int16_t LISTFILESTATE()
{
    char LST[PATHSIZE];
    LISTFILEPATH(LST);
    if (!EXISTS(LST)) return LISTGONE;
    int16_t H = OPENPASTLOADED(LST);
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
    char LST[PATHSIZE];
    LISTFILEPATH(LST);
    int16_t H = OPENPASTLOADED(LST);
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

// Copies to OUT the lines past the held entries (adding them to LENGTH and
// HASH: they stay part of the loaded text) and then what was appended to
// the clip list file since it was loaded, when the file still starts with
// exactly the text loaded. False when reading or writing failed, or when
// lines past the held entries cannot be kept.
static bool COPYREST(const char* LST, int16_t OUT, uint32_t* LENGTH, uint32_t* HASH)
{
    int16_t H = OPENPASTLOADED(LST);
    if (H < 0) return ORDEX.TAILLINES == 0;
    bool OK = plat::f_seek(H, (int32_t)ORDEX.TAILSTART, plat::SEEK_FROM_START) == (int32_t)ORDEX.TAILSTART;
    uint32_t AT = ORDEX.TAILSTART;
    // the held text ended unended: the line end PIXOR put before its line
    // is already written
    bool SKIPEND = ORDEX.TAILLINES == 0 && ORDEX.LOADEDUNENDED && ORDEX.LOADEDLENGTH > 0;
    while (OK) {
        int32_t R = plat::f_read(H, FILEBUF, CHUNK);
        if (R < 0) OK = false;
        if (R <= 0) break;
        int FROM = 0, N = (int)R;
        if (AT < ORDEX.LOADEDLENGTH) { // the lines past the held entries
            uint32_t IN = ORDEX.LOADEDLENGTH - AT;
            int K = IN < (uint32_t)N ? (int)IN : N;
            *HASH = HASHBYTES(*HASH, FILEBUF, K);
            *LENGTH += (uint32_t)K;
        } else if (SKIPEND) {
            if (FILEBUF[0] == '\r') ++FROM;
            if (FROM < N && FILEBUF[FROM] == '\n') ++FROM;
        }
        if (AT + (uint32_t)N > ORDEX.LOADEDLENGTH) SKIPEND = false;
        AT += (uint32_t)N;
        if (N > FROM && WRITEFILE(OUT, FILEBUF + FROM, (uint16_t)(N - FROM)) != N - FROM) OK = false;
    }
    plat::f_close(H);
    return OK;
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

// A name beside the list that no file has: FILENAME4 + ".$$0" .. ".$$9".
static bool FREENAME(char* OUT)
{
    char EXT[] = ".$$0";
    for (char D = '0'; D <= '9'; ++D) {
        EXT[3] = D;
        LISTPATH(ORDEX.FILEPATH.S, ORDEX.FILENAME4.S, EXT, OUT);
        if (!EXISTS(OUT)) return true;
    }
    return false;
}

bool CONVERTTOASCII(int16_t SKIP)
{
    char LST[PATHSIZE], TMP[PATHSIZE], BAK[PATHSIZE];
    LISTPATH(ORDEX.FILEPATH.S, ORDEX.FILENAME4.S, ".LST", LST);
    if (!FREENAME(TMP)) return false;
    int16_t H = plat::f_create(TMP);
    if (H < 0) {
        plat::f_delete(TMP);
        return false;
    }
    bool OK = true;
    char OUT[LINECHARS + 2];
    uint32_t LENGTH = 0, HASH = HASHSTART;
    for (int16_t I = 1; I <= ORDEX.LISTMAX && OK; ++I) {
        if (I == SKIP) continue;
        LINEFROMRECORD(ORDEX.LIST[I], OUT);
        OUT[LINECHARS] = '\r';
        OUT[LINECHARS + 1] = '\n';
        if (WRITEFILE(H, OUT, LINECHARS + 2) != LINECHARS + 2) OK = false;
        HASH = HASHBYTES(HASH, (const uint8_t*)OUT, LINECHARS + 2);
        LENGTH += LINECHARS + 2;
    }
    const uint32_t SAVED = LENGTH;
    if (OK) OK = COPYREST(LST, H, &LENGTH, &HASH);
    if (!plat::f_close(H)) OK = false;
    if (!OK) {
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
    // PIXOR adds lies after.
    if (ORDEX.TAILLINES == 0) ORDEX.LOADEDUNENDED = false;
    ORDEX.TAILSTART = ORDEX.TAILLINES > 0 ? SAVED : LENGTH;
    ORDEX.LOADEDLENGTH = LENGTH;
    ORDEX.LOADEDHASH = HASH;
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
    TEXTCOLOR(7);
    WRITELN();
    WRITELN();
    WRITE(ORDEX.FILENAME4);
    WRITE(".LST could not be written.  Is the disk full or write-protected?");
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
    TEXTBACKGROUND(0);
    TEXTCOLOR(7);
    plat::con_clear();
    CURSOR(true);
    ORDEX.FINISHED = true;
}
