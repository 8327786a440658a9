// SPDX-License-Identifier: MIT
// ZUL: the small utility module.
#include "common/zul.h"
#include "platform/platform.h"

void CONFIRM()
{
    while (plat::key_waiting()) plat::key_read();
    plat::key_read();
}

void CHIRP()
{
    plat::sound(400);
    plat::delay_ms(50);
    plat::sound(800);
    plat::delay_ms(50);
    plat::sound(400);
    plat::delay_ms(50);
    plat::nosound();
}
