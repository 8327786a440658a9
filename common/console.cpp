// SPDX-License-Identifier: MIT
// Console helpers shared by both programs: the sounds and the key reader,
// what PIXOR's resident copy uses too (the output helpers are in textout.cpp).
#include "common/console.h"
#include "platform/platform.h"

void BOOP()
{
    plat::sound(100);
    plat::delay_ms(200);
    plat::nosound();
    plat::delay_ms(100);
    plat::sound(100);
    plat::delay_ms(200);
    plat::nosound();
}

void CLICK()
{
    for (uint16_t hz = 225; hz >= 150; --hz) plat::sound(hz);
    plat::nosound();
}

int16_t GETKEY()
{
    uint8_t c = plat::key_read();
    if (c != 0) return c;
    return (int16_t)(256 + plat::key_read());
}
