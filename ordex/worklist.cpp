// SPDX-License-Identifier: MIT
// The work list and its clip list file: loading, saving, the orderly finish.
#include "ordex/worklist.h"
#include "common/console.h"
#include "common/diskwrite.h"
#include "common/dosname.h"
#include "common/zul.h"

enum { CHUNK = 512 };
static uint8_t FILEBUF[CHUNK];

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

enum { CTRLZ = 0x1A };

// Reads on from the current position of an open file, up to LIMIT bytes or
// up to a Ctrl-Z, hashing them; stops early at the end of the file or on a
// failed read. COUNT gets the number of bytes hashed (the Ctrl-Z is not).
static uint32_t HASHFILE(int16_t H, uint32_t LIMIT, uint32_t* COUNT)
{
    uint32_t HASH = HASHSTART;
    uint32_t GOT = 0;
    while (GOT < LIMIT) {
        uint32_t WANT = LIMIT - GOT;
        if (WANT > CHUNK) WANT = CHUNK;
        int32_t R = plat::f_read(H, FILEBUF, (uint16_t)WANT);
        if (R <= 0) break;
        int N = 0;
        while (N < (int)R && FILEBUF[N] != CTRLZ) ++N;
        HASH = HASHBYTES(HASH, FILEBUF, N);
        GOT += (uint32_t)N;
        if (N < (int)R) break;
    }
    *COUNT = GOT;
    return HASH;
}

enum : uint32_t { UNKNOWNLENGTH = 0xFFFFFFFFu };

// Notes what the loaded list was made of: the bytes the reader went through,
// up to a Ctrl-Z that ended the list. What PIXOR appends later lies beyond.
static void REMEMBERFILE(int16_t H)
{
    ORDEX.LOADEDLENGTH = UNKNOWNLENGTH; // nothing will be copied, nothing erased
    ORDEX.LOADEDHASH = 0;
    int32_t P = plat::f_seek(H, 0, plat::SEEK_FROM_CURRENT);
    if (P < 0 || plat::f_seek(H, 0, plat::SEEK_FROM_START) != 0) return;
    uint32_t N;
    ORDEX.LOADEDHASH = HASHFILE(H, (uint32_t)P, &N);
    ORDEX.LOADEDLENGTH = N;
}

// Opens the clip list file and reads it through the part that was loaded.
// The handle is left after those bytes; -1 when the file is gone or no
// longer starts with them.
static int16_t OPENPASTLOADED(const char* LST)
{
    int16_t H = plat::f_open(LST, plat::OPEN_READ);
    if (H < 0) return -1;
    uint32_t N;
    uint32_t HASH = HASHFILE(H, ORDEX.LOADEDLENGTH, &N);
    if (N == ORDEX.LOADEDLENGTH && HASH == ORDEX.LOADEDHASH) {
        // the bytes read may have gone past the loaded part: go back to it
        if (plat::f_seek(H, (int32_t)N, plat::SEEK_FROM_START) == (int32_t)N) return H;
    }
    plat::f_close(H);
    return -1;
}

static void LIMITMESSAGE()
{
    BOX("ORDEX problem ... ");
    TEXTCOLOR(7);
    WRITELN();
    WRITELN();
    WRITE(ORDEX.FILENAME4);
    WRITE(".LST has more than ORDEX's maximum of 100 elements.  Please");
    WRITELN();
    WRITE("split the .LST file into smaller components with a word processor, naming");
    WRITELN();
    WRITE("each differently.  Then load them separately into ORDEX.");
    WRITELN();
}

void CONVERTFROMASCII()
{
    ORDEX.LISTMAX = 0;
    ORDEX.PAGEMAX = 0;
    if (ORDEX.FTEXT < 0) {
        char PATH[PATHSIZE];
        LISTPATH(ORDEX.FILEPATH.S, ORDEX.FILENAME4.S, ".LST", PATH);
        ORDEX.FTEXT = plat::f_open(PATH, plat::OPEN_READ);
    }
    if (ORDEX.FTEXT < 0) { // gone since the setup dialog opened it
        ORDEX.LOADEDLENGTH = UNKNOWNLENGTH;
        return;
    }
    LINEREADER READER;
    READER.start(ORDEX.FTEXT);
    int N;
    while (READER.next(ORDEX.LINE.S, N)) {
        ORDEX.LINE.LEN = (uint8_t)N;
        ORDEX.LINE.S[N] = 0;
        if (N == 0) continue;
        if (ORDEX.LISTMAX > 0 && ORDEX.LISTMAX % 10 == 0) ++ORDEX.PAGEMAX;
        ++ORDEX.LISTMAX;
        if (ORDEX.LISTMAX > LISTSIZE) {
            plat::f_close(ORDEX.FTEXT);
            ORDEX.FTEXT = -1;
            LIMITMESSAGE();
            CONFIRM();
            plat::halt(0);
        }
        RECORDFROMLINE(ORDEX.LINE.S, N, ORDEX.LIST[ORDEX.LISTMAX]);
    }
    REMEMBERFILE(ORDEX.FTEXT);
    plat::f_close(ORDEX.FTEXT);
    ORDEX.FTEXT = -1;
}

bool LISTFILEGROWN()
{
    char LST[PATHSIZE];
    LISTPATH(ORDEX.FILEPATH.S, ORDEX.FILENAME4.S, ".LST", LST);
    int16_t H = OPENPASTLOADED(LST);
    if (H < 0) return false;
    uint8_t NEXT;
    int32_t R = plat::f_read(H, &NEXT, 1);
    plat::f_close(H);
    return R == 1 && NEXT != CTRLZ;
}

// Copies to OUT what was appended to the clip list file since it was
// loaded (up to a Ctrl-Z), when the file still starts with exactly the
// bytes loaded. False only when reading or writing failed.
static bool COPYAPPENDED(const char* LST, int16_t OUT)
{
    int16_t H = OPENPASTLOADED(LST);
    if (H < 0) return true;
    bool OK = true;
    for (;;) {
        int32_t R = plat::f_read(H, FILEBUF, CHUNK);
        if (R < 0) {
            OK = false;
            break;
        }
        int N = 0;
        while (N < (int)R && FILEBUF[N] != CTRLZ) ++N;
        if (N > 0 && WRITEFILE(OUT, FILEBUF, (uint16_t)N) != N) {
            OK = false;
            break;
        }
        if (N < (int)R || R == 0) break;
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
    if (OK) OK = COPYAPPENDED(LST, H);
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
    // The file now starts with the list as saved; what PIXOR adds lies after.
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
    YNPROMPT P = {"Leave ORDEX without saving them?   ", YNPLAIN, false, true, 1, 9};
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
