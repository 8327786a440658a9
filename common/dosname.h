// SPDX-License-Identifier: MIT
// DOS file names: the rules for names the programs take from the user or
// from a list, and the paths built from them, written once for both programs.
#pragma once
#include <stdint.h>
#include "common/pstr.h"

// A character DOS takes in a file name: no blank or control byte and none
// of  . " / \ [ ] : | < > + = ; , * ?  (the dot only separates the parts).
bool NAMECHAR(char C);
// True when the base of NAME (up to its first dot, trailing blanks not
// counted) is a device name: CON, PRN, AUX, NUL, COM1-COM4, LPT1-LPT3,
// CLOCK$, in either case. DOS opens the device for such a name, whatever
// the directory and the extension.
bool DEVICENAME(const char* NAME, int N);
// A valid 8.3 name: 1 to 8 name characters, then nothing or a dot and 1 to
// 3 name characters, and not a device. Trailing blanks are not counted.
bool DOSFILENAME(const char* NAME, int N);
template <int M> inline bool DOSFILENAME(const PSTR<M>& S) { return DOSFILENAME(S.S, S.LEN); }
// A clip name: four name characters that do not make a device of the
// list's base (NAME) or a clip's (NAME and a number, never a device with
// four characters in front).
bool CLIPNAMEOK(const char* NAME4, int N);
// The N characters of A and B are equal, letters compared without regard
// to case.
bool SAMENAME(const char* A, const char* B, int N);
// The name DOS makes of NAME (N characters) when it opens a file: blanks
// dropped, letters upper case, the part before the dot cut to 8
// characters and the part after it to 3, a dot at the end gone. OUT13 gets
// it and a NUL; returns its length, 0 when DOS opens no file by that name
// (nothing before the dot, a second dot).
int DOSRESOLVE(const char* NAME, int N, char* OUT13);
// A and B name the same file: DOS makes the same name of them (and one).
bool SAMEFILE(const char* A, int NA, const char* B, int NB);
template <int M, int K> inline bool SAMEFILE(const PSTR<M>& A, const PSTR<K>& B)
{
    return SAMEFILE(A.S, A.LEN, B.S, B.LEN);
}
// True when NAME (trailing blanks not counted) names a file in the list's
// directory and nothing else: no drive, no \ or /, not . or .., no wildcard
// or control character, and no device.
bool BARENAME(const char* NAME, int N);
template <int M> inline bool BARENAME(const PSTR<M>& S) { return BARENAME(S.S, S.LEN); }

// The drive a directory answer names: the letter before its colon, upper
// case, or CURRENT when it names none.
char PATHDRIVE(const char* A, int N, char CURRENT);
// The full form of a directory answer A (N characters): the drive's letter
// DRIVE (PATHDRIVE's), a colon and a backslash, then, unless A starts at the
// root, CWD (that drive's current directory as DOS gives it: no drive, no
// leading backslash, "" at the root), then A without its drive. A slash
// counts as a backslash, empty names and "." go, ".." takes away the name
// before it; upper case, one backslash at the end ("C:\CLIPS\" for
// "c:clips" in C:\). OUT gets at most CAP characters and a NUL, and only
// for FULLOK: FULLTOOLONG when the full form has more than CAP characters,
// FULLABOVEROOT for a ".." at the root.
enum { FULLOK, FULLTOOLONG, FULLABOVEROOT };
int FULLDIRECTORY(const char* A, int N, char DRIVE, const char* CWD, char* OUT, int CAP);

// DIR (NUL-terminated: empty, or a directory ending in '\') + NAME without
// its trailing blanks, NUL-terminated, into OUT.
void CLIPPATH(const char* DIR, const char* NAME, int N, char* OUT);
// DIR + NAME4 + EXT (".LST", ...), all NUL-terminated, into OUT.
void LISTPATH(const char* DIR, const char* NAME4, const char* EXT, char* OUT);
