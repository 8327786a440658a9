// SPDX-License-Identifier: MIT
#include "common/clipfile.h"
#include "common/tgraph50.h"
#include "platform/platform.h"
#include "platform/mode9.h"

bool PICTUREHEADER(const uint8_t* HEADER, uint16_t* WIDTH, uint16_t* HEIGHT)
{
    *WIDTH = (uint16_t)(HEADER[0] | (HEADER[1] << 8)) / 4;
    *HEIGHT = (uint16_t)(HEADER[2] | (HEADER[3] << 8));
    return *WIDTH >= 1 && *WIDTH <= mode9::WIDTH && *HEIGHT >= 1 && *HEIGHT <= mode9::HEIGHT;
}

int32_t READFULL(int16_t H, uint8_t* BUFFER, uint16_t N)
{
    uint16_t GOT = 0;
    while (GOT < N) {
        int32_t R = plat::f_read(H, BUFFER + GOT, (uint16_t)(N - GOT));
        if (R < 0) return -1;
        if (R == 0) break;
        GOT = (uint16_t)(GOT + R);
    }
    return GOT;
}

PICTURELOAD READPICTURE(int16_t H, uint8_t* BUFFER)
{
    uint8_t HEADER[4];
    int32_t N = READFULL(H, HEADER, 4);
    if (N < 0) return PICTUREUNREADABLE;
    if (N < 4) return PICTURESHORT;
    uint16_t W, HT;
    if (!PICTUREHEADER(HEADER, &W, &HT)) return PICTUREINVALID;
    if (plat::f_seek(H, 0, plat::SEEK_FROM_START) != 0) return PICTUREUNREADABLE;
    uint16_t SIZE = SIZEOFIMAGE(W, HT); // at most PICTUREBYTES
    N = READFULL(H, BUFFER, SIZE);
    if (N < 0) return PICTUREUNREADABLE;
    if (N < SIZE) return PICTURESHORT;
    BUFFER[0] = (uint8_t)(4 * W);
    BUFFER[1] = (uint8_t)((4 * W) >> 8);
    return PICTUREOK;
}
