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

int DOSRESOLVE(const char* NAME, int N, char* OUT13)
{
    int K = 0, PART = 0, LIMIT = 8;
    for (int i = 0; i < N; ++i) {
        char c = NAME[i];
        if (c == ' ') continue;
        if (c == '.') {
            if (LIMIT == 3 || K == 0) return 0; // a second dot, no name before it
            LIMIT = 3;
            PART = 0;
        } else if (PART++ >= LIMIT) {
            continue;
        }
        if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
        OUT13[K++] = c;
    }
    if (K > 0 && OUT13[K - 1] == '.') --K;
    OUT13[K] = 0;
    return K;
}

bool SAMEFILE(const char* A, int NA, const char* B, int NB)
{
    char RA[13], RB[13];
    if (DOSRESOLVE(A, NA, RA) == 0 || DOSRESOLVE(B, NB, RB) == 0) return false;
    for (int i = 0;; ++i) {
        if (RA[i] != RB[i]) return false;
        if (RA[i] == 0) return true;
    }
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

namespace {

char upcase(char C) { return C >= 'a' && C <= 'z' ? (char)(C - 'a' + 'A') : C; }
bool letter(char C) { return upcase(C) >= 'A' && upcase(C) <= 'Z'; }
bool separator(char C) { return C == '\\' || C == '/'; }
bool hasdrive(const char* A, int N) { return N >= 2 && A[1] == ':' && letter(A[0]); }

// The names of P (N characters) added to the full path in W (K characters
// of MAX, "D:\" and names, each with its backslash).
int addnames(char* W, int* K, int MAX, const char* P, int N)
{
    int i = 0;
    while (i < N) {
        while (i < N && separator(P[i])) ++i;
        const int from = i;
        while (i < N && !separator(P[i])) ++i;
        const int len = i - from;
        if (len == 0 || (len == 1 && P[from] == '.')) continue;
        if (len == 2 && P[from] == '.' && P[from + 1] == '.') {
            if (*K == 3) return FULLABOVEROOT;
            --*K;
            while (W[*K - 1] != '\\') --*K;
            continue;
        }
        if (*K + len + 1 > MAX) return FULLTOOLONG;
        for (int j = from; j < i; ++j) W[(*K)++] = upcase(P[j]);
        W[(*K)++] = '\\';
    }
    return FULLOK;
}

int length(const char* S)
{
    int n = 0;
    while (S[n]) ++n;
    return n;
}

} // namespace

char PATHDRIVE(const char* A, int N, char CURRENT) { return upcase(hasdrive(A, N) ? A[0] : CURRENT); }

int FULLDIRECTORY(const char* A, int N, char DRIVE, const char* CWD, char* OUT, int CAP)
{
    // Room for "D:\", a current directory of DOS's 64 and an answer of 126,
    // whatever ".." later takes back.
    char W[200];
    int k = 0;
    W[k++] = upcase(DRIVE);
    W[k++] = ':';
    W[k++] = '\\';
    if (hasdrive(A, N)) {
        A += 2;
        N -= 2;
    }
    int r = FULLOK;
    if (N == 0 || !separator(A[0])) r = addnames(W, &k, (int)sizeof W, CWD, length(CWD));
    if (r == FULLOK) r = addnames(W, &k, (int)sizeof W, A, N);
    if (r == FULLOK && k > CAP) r = FULLTOOLONG;
    if (r != FULLOK) return r;
    for (int i = 0; i < k; ++i) OUT[i] = W[i];
    OUT[k] = 0;
    return FULLOK;
}
