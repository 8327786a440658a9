// SPDX-License-Identifier: MIT
// DOS file names: characters, devices, 8.3 names, clip names, bare names,
// and the paths of a list and its clips.
#include "common/dosname.h"

namespace {

int trimmed(const char* NAME, int N)
{
    while (N > 0 && NAME[N - 1] == ' ') --N;
    return N;
}

// A equals the upper-case B, letters compared without regard to case.
bool samename(const char* A, int N, const char* B)
{
    int i = 0;
    for (; i < N; ++i) {
        char c = A[i];
        if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
        if (B[i] == 0 || c != B[i]) return false;
    }
    return B[i] == 0;
}

// Characters in a row that NAMECHAR takes, from NAME[*I] on.
int namerun(const char* NAME, int N, int* I)
{
    const int from = *I;
    while (*I < N && NAMECHAR(NAME[*I])) ++*I;
    return *I - from;
}

// Copies the NUL-terminated S to OUT; returns where its NUL went.
char* PUTTEXT(char* OUT, const char* S)
{
    while ((*OUT = *S++) != 0) ++OUT;
    return OUT;
}

} // namespace

bool SAMENAME(const char* A, const char* B, int N)
{
    for (int i = 0; i < N; ++i) {
        char a = A[i], b = B[i];
        if (a >= 'a' && a <= 'z') a = (char)(a - 'a' + 'A');
        if (b >= 'a' && b <= 'z') b = (char)(b - 'a' + 'A');
        if (a != b) return false;
    }
    return true;
}

bool SAMEFILE(const char* A, int NA, const char* B, int NB)
{
    while (NA > 0 && A[NA - 1] == ' ') --NA;
    while (NB > 0 && B[NB - 1] == ' ') --NB;
    return NA == NB && SAMENAME(A, B, NA);
}

bool NAMECHAR(char C)
{
    const uint8_t c = (uint8_t)C;
    if (c <= ' ' || c == 127) return false;
    for (const char* bad = ".\"/\\[]:|<>+=;,*?"; *bad; ++bad)
        if (C == *bad) return false;
    return true;
}

bool DEVICENAME(const char* NAME, int N)
{
    N = trimmed(NAME, N);
    int B = 0;
    while (B < N && NAME[B] != '.') ++B;
    B = trimmed(NAME, B);
    static const char* const DEVICES[] = {
        "CON", "PRN", "AUX", "NUL", "COM1", "COM2", "COM3", "COM4", "LPT1", "LPT2", "LPT3", "CLOCK$",
    };
    for (unsigned d = 0; d < sizeof DEVICES / sizeof DEVICES[0]; ++d)
        if (samename(NAME, B, DEVICES[d])) return true;
    return false;
}

bool DOSFILENAME(const char* NAME, int N)
{
    N = trimmed(NAME, N);
    int i = 0;
    const int BASE = namerun(NAME, N, &i);
    if (BASE < 1 || BASE > 8) return false;
    if (i < N) {
        if (NAME[i++] != '.') return false;
        const int EXT = namerun(NAME, N, &i);
        if (EXT < 1 || EXT > 3 || i < N) return false;
    }
    return !DEVICENAME(NAME, N);
}

bool CLIPNAMEOK(const char* NAME4, int N)
{
    if (N != 4) return false;
    for (int i = 0; i < 4; ++i)
        if (!NAMECHAR(NAME4[i])) return false;
    return !DEVICENAME(NAME4, 4);
}

bool BARENAME(const char* NAME, int N)
{
    N = trimmed(NAME, N);
    if (N == 0) return false;
    for (int i = 0; i < N; ++i) {
        uint8_t c = (uint8_t)NAME[i];
        if (c < 32 || c == ':' || c == '\\' || c == '/' || c == '*' || c == '?') return false;
    }
    if (NAME[0] == '.' && (N == 1 || (N == 2 && NAME[1] == '.'))) return false;
    return !DEVICENAME(NAME, N);
}

void CLIPPATH(const char* DIR, const char* NAME, int N, char* OUT)
{
    N = trimmed(NAME, N);
    OUT = PUTTEXT(OUT, DIR);
    for (int i = 0; i < N; ++i) *OUT++ = NAME[i];
    *OUT = 0;
}

void LISTPATH(const char* DIR, const char* NAME4, const char* EXT, char* OUT)
{
    PUTTEXT(PUTTEXT(PUTTEXT(OUT, DIR), NAME4), EXT);
}
