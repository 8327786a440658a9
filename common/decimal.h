// SPDX-License-Identifier: MIT
// The decimal text of a number, as the list line and the console write it.
#pragma once
#include <stdint.h>

// The text of V into OUT: no leading zeros, a "-" before the magnitude of a
// negative number; returns the count (at most 11).
inline int DECIMAL(int32_t V, char* OUT)
{
    char tmp[10];
    int n = 0;
    uint32_t m = V < 0 ? 0u - (uint32_t)V : (uint32_t)V;
    do {
        tmp[n++] = (char)('0' + m % 10);
        m /= 10;
    } while (m != 0);
    int k = 0;
    if (V < 0) OUT[k++] = '-';
    while (n > 0) OUT[k++] = tmp[--n];
    return k;
}
