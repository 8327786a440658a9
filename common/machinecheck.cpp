// SPDX-License-Identifier: MIT
// TGRAPH50's machine test: the maker's name in the ROM, the machine
// identification byte and the BIOS memory size, the /T switch that skips the
// test, and the question when it cannot tell. Only the start of a program
// asks it.
#include "common/machinecheck.h"
#include "common/console.h"
#include "common/tgraph50.h"
#include "platform/platform.h"
#include "common/yesno.h"
#include "common/textout.h"

namespace {

enum : uint32_t { ROMSTART = 0xF8000, ROMSIZE = 0x8000 };

// The 4 bytes of PAT anywhere in the top 32 KB of the ROM. The scan looks for
// the first byte and compares from each hit, going on right after a failed
// hit. A match lies wholly inside the area.
bool romhas(const char* PAT)
{
    const uint8_t first = (uint8_t)PAT[0];
    for (uint32_t i = 0; i + 4 <= ROMSIZE; ++i) {
        if (plat::peek_phys(ROMSTART + i) != first) continue;
        int k = 1;
        while (k < 4 && plat::peek_phys(ROMSTART + i + k) == (uint8_t)PAT[k]) ++k;
        if (k == 4) return true;
    }
    return false;
}

} // namespace

bool CHECKFORTANDY()
{
    if (romhas("andy")) return true;
    return romhas("ANDY");
}

bool TANDY1000()
{
    const bool name = CHECKFORTANDY();
    const bool id = plat::peek_phys(0xFFFFE) == 0xFF;
    const uint8_t mem = plat::peek_phys(0x413);
    const bool memory = mem == 0xF0 || mem == 0x70;
    return name && id && memory;
}

bool SKIPMACHINECHECK()
{
    int len = 0;
    const char* t = plat::command_tail(&len);
    int i = 0;
    while (i < len && (uint8_t)t[i] <= ' ') ++i;
    int start = i;
    while (i < len && (uint8_t)t[i] > ' ') ++i;
    return i - start == 2 && t[start] == '/' && (t[start + 1] == 'T' || t[start + 1] == 't');
}

void CHECKOPTIONS(const char* USAGE)
{
    int LEN = 0;
    const char* T = plat::command_tail(&LEN);
    for (int I = 0; I < LEN;) {
        while (I < LEN && (uint8_t)T[I] <= ' ') ++I;
        const int START = I;
        while (I < LEN && (uint8_t)T[I] > ' ') ++I;
        if (I == START || T[START] != '/') continue;
        if (I - START == 2 && (T[START + 1] == 'T' || T[START + 1] == 't')) continue;
        WRITE(USAGE);
        WRITELN();
        plat::halt(1);
    }
}

bool MACHINEACCEPTED(const char* TITLE)
{
    if (SKIPMACHINECHECK() || TANDY1000()) return true;
    CURSOR(false);
    BOX(TITLE);
    WRITELN();
    TEXTCOLOR(7);
    WRITE("I can't identify this computer.");
    WRITELN();
    const YNPROMPT QUESTION{"Is it a Tandy 1000?   ", YNPLAIN, false, false, 0, 0};
    const char ANSWER = YESNO(QUESTION);
    WRITELN();
    CURSOR(true);
    return ANSWER == 'Y';
}
