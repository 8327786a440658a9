// SPDX-License-Identifier: MIT
// DOS files through int 21h handles.
#include "platform/platform.h"
#include "platform/dos/dosio.h"

DOSRT_INTERNAL int32_t dos::call(uint16_t ax, uint16_t bx, uint16_t cx, const void* dx)
{
    bool cf;
    asm volatile("int $0x21" : "+a"(ax), "=@ccc"(cf) : "b"(bx), "c"(cx), "d"(dx) : "memory");
    return cf ? -(int32_t)ax : (int32_t)ax;
}

namespace plat {

int16_t f_open(const char* path, uint8_t mode) { return (int16_t)dos::call(0x3D00 | mode, 0, 0, path); }
int16_t f_create(const char* path) { return (int16_t)dos::call(0x3C00, 0, 0, path); }
int16_t f_create_new(const char* path)
{
    int16_t h = (int16_t)dos::call(0x5B00, 0, 0, path);
    if (h < 0) { // a directory of that name (DOSBox: not found or access denied): taken, as a file's
        uint16_t ax = 0x4300, cx;
        bool cf;
        asm volatile("int $0x21" : "+a"(ax), "=c"(cx), "=@ccc"(cf) : "d"(path));
        if (!cf && (cx & 0x10)) h = -ERR_EXISTS;
    }
    return h;
}
int32_t f_read(int16_t h, void* buf, uint16_t n) { return dos::call(0x3F00, h, n, buf); }
int32_t f_write(int16_t h, const void* buf, uint16_t n) { return dos::call(0x4000, h, n, buf); }
bool f_close(int16_t h) { return dos::call(0x3E00, h, 0, 0) >= 0; }
bool f_delete(const char* path) { return dos::call(0x4100, 0, 0, path) >= 0; }

int32_t f_seek(int16_t h, int32_t off, uint8_t whence)
{
    uint16_t ax = 0x4200 | whence, dx = (uint16_t)off;
    bool cf;
    asm volatile("int $0x21" : "+a"(ax), "+d"(dx), "=@ccc"(cf) : "b"(h), "c"((uint16_t)((uint32_t)off >> 16)));
    if (cf) return -(int32_t)ax;
    return (int32_t)(((uint32_t)dx << 16) | ax);
}

bool f_space(int16_t h, uint32_t* cluster, uint32_t* freeclusters)
{
    // The handle's device word (int 21h fn 4400h): bit 7 a device, bits 0-5
    // the drive of a file (0 = A:).
    uint16_t ax = 0x4400, dx;
    bool cf;
    asm volatile("int $0x21" : "+a"(ax), "=d"(dx), "=@ccc"(cf) : "b"(h));
    if (cf || (dx & 0x80)) return false;
    uint16_t bx, cx;
    dx = (uint16_t)((dx & 0x3F) + 1);
    ax = 0x3600;
    asm volatile("int $0x21" : "+a"(ax), "=b"(bx), "=c"(cx), "+d"(dx));
    if (ax == 0xFFFF) return false;
    *cluster = (uint32_t)ax * cx;
    *freeclusters = bx;
    return true;
}

bool f_rename(const char* from, const char* to)
{
    uint16_t ax = 0x5600;
    bool cf;
    asm volatile("int $0x21" : "+a"(ax), "=@ccc"(cf) : "d"(from), "D"(to) : "memory");
    return !cf;
}

} // namespace plat
