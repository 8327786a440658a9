// SPDX-License-Identifier: MIT
// Directory search through a find buffer of the caller's; the DTA is put
// back afterwards.
#include "platform/platform.h"
#include "platform/dos/dosio.h"

namespace plat {

static bool search(uint16_t ax, uint8_t attr, const char* pattern, finddata* f)
{
    uint16_t bx, es;
    asm volatile("pushw %%es; int $0x21; movw %%es, %%ax; popw %%es" : "=a"(es), "=b"(bx) : "a"(0x2F00));
    dos::call(0x1A00, 0, 0, f);
    const bool found = dos::call(ax, 0, attr, pattern) >= 0;
    asm volatile("pushw %%ds; movw %1, %%ds; int $0x21; popw %%ds" ::"a"(0x1A00), "r"(es), "d"(bx));
    return found;
}

bool f_find_first(const char* pattern, uint8_t attr, finddata* f) { return search(0x4E00, attr, pattern, f); }
bool f_find_next(finddata* f) { return search(0x4F00, 0, nullptr, f); }

} // namespace plat
