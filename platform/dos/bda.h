// SPDX-License-Identifier: MIT
// The BIOS data area at 0040:0000, as far as a Tandy 1000-class BIOS keeps
// it. The offsets are #defines so that the preprocessed assembly reads them
// too; the struct checks them.
#pragma once

#define BDA_SEGMENT 0x40
#define BDA_MEMORY_KB 0x13  // conventional memory in KB
#define BDA_SHIFT 0x17      // keyboard shift byte
#define BDA_KBD_HEAD 0x1A   // key buffer: next key to read
#define BDA_KBD_TAIL 0x1C   // key buffer: where the next key goes
#define BDA_VIDEO_MODE 0x49 // the BIOS video mode
#define BDA_MODE_REG 0x65   // the last value the BIOS wrote to the CRT mode register (3D8h)
#define BDA_TICKS 0x6C      // clock ticks since midnight
#define BDA_KBD_START 0x80  // key buffer: its first word
#define BDA_KBD_END 0x82    // key buffer: just after its last word
#define BDA_PAGE_REG 0x8A   // Tandy: the last value the BIOS wrote to the page register (3DFh)
#define BDA_KBD_FLAGS3 0x96 // enhanced keyboard flags

// Bits of the shift byte.
#define BDA_SHIFT_RIGHT 0x01
#define BDA_SHIFT_LEFT 0x02
#define BDA_SHIFT_CTRL 0x04
#define BDA_SHIFT_ALT 0x08
// Bits of the enhanced keyboard flags.
#define BDA_KBD3_E1 0x01       // an E1 prefix (Pause) was the last code
#define BDA_KBD3_ENHANCED 0x10 // an enhanced keyboard (int 16h 10h, 11h)

#ifndef __ASSEMBLER__
#include <stddef.h>
#include <stdint.h>

namespace dos {

struct BDA {
    uint16_t com[4];         // 00h: serial port addresses
    uint16_t lpt[3];         // 08h: parallel port addresses
    uint16_t ebda;           // 0Eh: extended BIOS data segment (or a 4th port)
    uint16_t equipment;      // 10h: equipment word (int 11h)
    uint8_t reserved1;       // 12h
    uint16_t memory_kb;      // 13h: conventional memory in KB (int 12h)
    uint8_t reserved2[2];    // 15h
    uint8_t shift;           // 17h: shift byte: Right Shift, Left Shift, Ctrl, Alt, locks
    uint8_t shift2;          // 18h: second shift byte (keys held down)
    uint8_t alt_keypad;      // 19h: Alt + keypad digits so far
    uint16_t kbd_head;       // 1Ah: key buffer, offset of the next key to read
    uint16_t kbd_tail;       // 1Ch: key buffer, offset where the next key goes
    uint16_t kbd_buffer[16]; // 1Eh: key buffer (scan code high, character low)
    uint8_t floppy[11];      // 3Eh: diskette drive state
    uint8_t video_mode;      // 49h: current video mode
    uint16_t columns;        // 4Ah: text columns
    uint16_t page_size;      // 4Ch: bytes of a video page
    uint16_t page_offset;    // 4Eh: offset of the active page
    uint16_t cursor[8];      // 50h: cursor of each page (row high, column low)
    uint16_t cursor_shape;   // 60h: cursor start and end lines
    uint8_t active_page;     // 62h: active video page
    uint16_t crtc_port;      // 63h: CRT controller's port
    uint8_t mode_select;     // 65h: mode select register as last set
    uint8_t palette;         // 66h: colour select register as last set
    uint8_t reserved3[5];    // 67h
    uint32_t ticks;          // 6Ch: clock ticks since midnight (18.2 a second)
    uint8_t midnight;        // 70h: the tick count passed midnight
    uint8_t break_flag;      // 71h: bit 7: Ctrl-Break pressed
    uint16_t reset_flag;     // 72h: 1234h: warm boot
    uint8_t hard_disk[4];    // 74h: hard disk state
    uint8_t lpt_timeout[4];  // 78h: parallel port time-outs
    uint8_t com_timeout[4];  // 7Ch: serial port time-outs
    uint16_t kbd_start;      // 80h: key buffer, offset of its first word
    uint16_t kbd_end;        // 82h: key buffer, offset just after its last word
    uint8_t video_more[18];  // 84h: EGA/VGA and diskette data
    uint8_t kbd_flags3;      // 96h: bit 0: E1 prefix seen, bit 4: enhanced keyboard
    uint8_t kbd_flags4;      // 97h: keyboard LEDs
} __attribute__((packed));

static_assert(offsetof(BDA, memory_kb) == BDA_MEMORY_KB, "BIOS data layout");
static_assert(offsetof(BDA, shift) == BDA_SHIFT, "BIOS data layout");
static_assert(offsetof(BDA, kbd_head) == BDA_KBD_HEAD, "BIOS data layout");
static_assert(offsetof(BDA, kbd_tail) == BDA_KBD_TAIL, "BIOS data layout");
static_assert(offsetof(BDA, video_mode) == 0x49, "BIOS data layout");
static_assert(offsetof(BDA, ticks) == BDA_TICKS, "BIOS data layout");
static_assert(offsetof(BDA, kbd_start) == BDA_KBD_START, "BIOS data layout");
static_assert(offsetof(BDA, kbd_end) == BDA_KBD_END, "BIOS data layout");
static_assert(offsetof(BDA, kbd_flags3) == BDA_KBD_FLAGS3, "BIOS data layout");
static_assert(sizeof(BDA) == 0x98, "BIOS data layout");

} // namespace dos
#endif
