// SPDX-License-Identifier: MIT
// A memory control block: the paragraph DOS keeps just before every block
// of memory it hands out (a program's block begins at its PSP, so the PSP's
// segment - 1 holds its header). Offsets as #defines for the assembly too.
#pragma once

#define MCB_TYPE 0x00  // 'M': another block follows; 'Z': the last one
#define MCB_OWNER 0x01 // PSP segment of the owner, 0: free
#define MCB_SIZE 0x03  // paragraphs of the block, header not counted
#define MCB_NAME 0x08  // the owner's file name (DOS 4 and later)
#define MCB_TYPE_MORE 'M'
#define MCB_TYPE_LAST 'Z'

#ifndef __ASSEMBLER__
#include <stddef.h>
#include <stdint.h>

namespace dos {

struct MCB {
    char type;           // 00h: 'M', or 'Z' for the last block of the chain
    uint16_t owner;      // 01h: PSP segment of the owner, 0 while free
    uint16_t size;       // 03h: paragraphs of the block, this header not counted
    uint8_t reserved[3]; // 05h
    char name[8];        // 08h: the owner's file name, 0-padded (DOS 4 and later)
} __attribute__((packed));

static_assert(offsetof(MCB, owner) == MCB_OWNER, "memory control block layout");
static_assert(offsetof(MCB, size) == MCB_SIZE, "memory control block layout");
static_assert(offsetof(MCB, name) == MCB_NAME, "memory control block layout");
static_assert(sizeof(MCB) == 16, "memory control block layout");

} // namespace dos
#endif
