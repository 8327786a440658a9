// SPDX-License-Identifier: MIT
// The program segment prefix DOS builds at offset 0 of a .COM's segment.
// The offsets the code uses are #defines so that the preprocessed assembly
// reads them too; the struct checks them.
#pragma once

#define PSP_HANDLES 0x18     // job file table: the program's file handles
#define PSP_HANDLE_SLOTS 20  // its entries
#define PSP_ENVIRONMENT 0x2C // segment of the environment block
#define PSP_FCB1 0x5C        // first FCB, filled from the command line
#define PSP_FCB2 0x6C        // second FCB, ending at the command tail
#define PSP_TAIL_LENGTH 0x80 // the command tail; also the DTA at start
#define PSP_TAIL 0x81

#ifndef __ASSEMBLER__
#include <stddef.h>
#include <stdint.h>

namespace dos {

struct PSP {
    uint8_t int20[2];      // 00h: int 20h, the old way to end
    uint16_t top_segment;  // 02h: first segment after the program's memory
    uint8_t reserved1;     // 04h: DOS's own
    uint8_t call_dos[5];   // 05h: far call to the DOS dispatcher (CP/M style)
    uint32_t int22;        // 0Ah: terminate address as it was at start
    uint32_t int23;        // 0Eh: Ctrl-Break handler as it was at start
    uint32_t int24;        // 12h: critical-error handler as it was at start
    uint16_t parent;       // 16h: PSP segment of the parent
    uint8_t handles[20];   // 18h: job file table
    uint16_t environment;  // 2Ch: segment of the environment block
    uint32_t stack;        // 2Eh: SS:SP at the last int 21h
    uint16_t handle_count; // 32h: entries of the job file table
    uint32_t handle_table; // 34h: far address of the job file table (18h here)
    uint32_t previous;     // 38h: previous PSP (used by SHARE)
    uint8_t reserved2[20]; // 3Ch: DOS's own
    uint8_t dos_call[3];   // 50h: int 21h, retf
    uint8_t reserved3[9];  // 53h: DOS's own
    uint8_t fcb1[16];      // 5Ch: first FCB, from the first command-line word
    uint8_t fcb2[20];      // 6Ch: second FCB, from the second word
    uint8_t tail_length;   // 80h: bytes in the command tail
    char tail[127];        // 81h: the command tail, ended by CR
} __attribute__((packed));

static_assert(offsetof(PSP, handles) == PSP_HANDLES, "PSP layout");
static_assert(sizeof(PSP::handles) == PSP_HANDLE_SLOTS, "PSP layout");
static_assert(offsetof(PSP, environment) == PSP_ENVIRONMENT, "PSP layout");
static_assert(offsetof(PSP, fcb1) == PSP_FCB1, "PSP layout");
static_assert(offsetof(PSP, fcb2) == PSP_FCB2, "PSP layout");
static_assert(offsetof(PSP, tail_length) == PSP_TAIL_LENGTH, "PSP layout");
static_assert(offsetof(PSP, tail) == PSP_TAIL, "PSP layout");
static_assert(sizeof(PSP) == 0x100, "PSP layout");

// This program's PSP (tiny model: DS = the PSP's segment). The address goes
// through an empty asm so the compiler does not treat it as a null pointer.
inline PSP* psp()
{
    PSP* p;
    asm("" : "=r"(p) : "0"((PSP*)nullptr));
    return p;
}

} // namespace dos
#endif
