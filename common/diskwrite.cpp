// SPDX-License-Identifier: MIT
// Writes that a full disk cannot turn into lost data.
#include "common/diskwrite.h"
#include "platform/platform.h"

namespace {

uint32_t clusters(uint32_t BYTES, uint32_t CLUSTER) { return BYTES / CLUSTER + (BYTES % CLUSTER != 0); }

} // namespace

uint32_t GROWTH(uint32_t SIZE, uint32_t POS, uint32_t N, uint32_t CLUSTER)
{
    if (CLUSTER == 0) return 0;
    const uint32_t END = POS + N > SIZE ? POS + N : SIZE;
    return clusters(END, CLUSTER) - clusters(SIZE, CLUSTER);
}

bool ROOMFOR(int16_t H, uint32_t N, uint32_t* NEED, uint32_t* FREE)
{
    uint32_t CLUSTER;
    if (!plat::f_space(H, &CLUSTER, FREE)) return false;
    const int32_t POS = plat::f_seek(H, 0, plat::SEEK_FROM_CURRENT);
    if (POS < 0) return false;
    const int32_t SIZE = plat::f_seek(H, 0, plat::SEEK_FROM_END);
    if (plat::f_seek(H, POS, plat::SEEK_FROM_START) != POS || SIZE < 0) return false;
    *NEED = GROWTH((uint32_t)SIZE, (uint32_t)POS, N, CLUSTER);
    return true;
}

int32_t WRITEFILE(int16_t H, const void* BUF, uint16_t N)
{
    uint32_t NEED, FREE;
    if (N > 0 && ROOMFOR(H, N, &NEED, &FREE) && NEED > FREE) return 0;
    return plat::f_write(H, BUF, N);
}

bool CUTFILE(int16_t H)
{
    const int32_t POS = plat::f_seek(H, 0, plat::SEEK_FROM_CURRENT);
    if (POS < 0 || plat::f_write(H, &POS, 0) != 0) return false;
    const bool CUT = plat::f_seek(H, 0, plat::SEEK_FROM_END) == POS;
    return plat::f_seek(H, POS, plat::SEEK_FROM_START) == POS && CUT;
}
