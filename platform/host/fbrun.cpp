// Runs of frame-buffer bytes on a frame buffer in plain memory: byte loops.
#include "platform/platform.h"

namespace plat {

void fb_get(uint8_t* dst, uint16_t off, uint16_t n)
{
    const fbbyte* fb = fb_map() + off;
    for (uint16_t i = 0; i < n; ++i) dst[i] = fb[i];
}

void fb_put(uint16_t off, const uint8_t* src, uint16_t n)
{
    fbbyte* fb = fb_map() + off;
    for (uint16_t i = 0; i < n; ++i) fb[i] = src[i];
}

void fb_xor(uint16_t off, const uint8_t* src, uint16_t n)
{
    fbbyte* fb = fb_map() + off;
    for (uint16_t i = 0; i < n; ++i) fb[i] ^= src[i];
}

void fb_get_shifted(uint8_t* dst, uint16_t off, uint16_t n)
{
    const fbbyte* fb = fb_map() + off;
    for (uint16_t i = 0; i < n; ++i) dst[i] = (uint8_t)(fb[i] << 4 | fb[i + 1] >> 4);
}

void fb_put_shifted(uint16_t off, const uint8_t* src, uint16_t n)
{
    fbbyte* fb = fb_map() + off;
    for (uint16_t i = 0; i < n; ++i) fb[i] = (uint8_t)(src[i] << 4 | src[i + 1] >> 4);
}

void fb_xor_shifted(uint16_t off, const uint8_t* src, uint16_t n)
{
    fbbyte* fb = fb_map() + off;
    for (uint16_t i = 0; i < n; ++i) fb[i] ^= (uint8_t)(src[i] << 4 | src[i + 1] >> 4);
}

} // namespace plat
