// SPDX-License-Identifier: MIT
// The resident kit's interface numbers: what both of its implementations keep to
// (platform/dos/tsr_isr.S and tsr_install.cpp in real mode,
// platform/vm/tsr_model.cpp on the test machine) and that platform/tsr.h
// offers to programs, beside the interface they belong to. Plain
// #defines, so that the preprocessed assembly reads them too; C++ gets them
// typed in namespace tsr::abi.
//
// Two copies meet through the multiplex interrupt 2Fh, AX = TSR_MUX,
// BX = function, CX = the copy's number (0..TSR_NUMBERS-1):
//   TSR_FN_CHECK    the copy with number CX answers AX = TSR_FOUND,
//                   ES:DI = its TSR_IDLEN identifier characters, DX = 1
//                   while its removal is pending (0 otherwise)
//   TSR_FN_RELEASE  the copy with number CX answers AX = 0 and removes
//                   itself at a later clock tick
//   TSR_FN_USER     the copy with number CX runs its code-4 routine with
//                   ES:DI (a parameter block) and answers AX = 0,
//                   BX = TSR_MUX; any other answer is a failure
// A copy whose removal is pending answers only the check.
#ifndef PLATFORM_TSR_ABI_H
#define PLATFORM_TSR_ABI_H

#define TSR_MUX 0x5453            // AX of the multiplex call; BX of the user call's answer
#define TSR_FN_CHECK 0x00         // BX: is a copy with number CX there
#define TSR_FN_RELEASE 0x12       // BX: remove yourself
#define TSR_FN_USER 0x20          // BX: run your code-4 routine
#define TSR_FOUND 0xFFFF          // AX of a copy answering the check
#define TSR_IDLEN 8               // identifier characters of a copy
#define TSR_NUMBERS 0xFF          // copy numbers 0..FEh; FFh: no number free
#define TSR_NUMBER_PENDING 0xFF00 // or-ed into a found number whose removal is pending

// Routine codes (0, 1 and 3 exist and do nothing unless set).
#define TSR_CODE_POPUP 2    // the hot key, called when DOS is not busy
#define TSR_CODE_USERCALL 4 // another program asked for it
#define TSR_CODE_INSTALL 5  // 0 before staying resident, 1 at removal
#define TSR_ROUTINES 6

// Options of install.
#define TSR_OPT_POPUP 0x10     // the hot key calls the code-2 routine
#define TSR_OPT_USERCALL 0x100 // other programs may call the code-4 routine

// The hot key: its scan code, and the low bits of the BIOS shift byte
// (0040:0017) must equal the install's shift mask.
#define TSR_SHIFT_BITS 0x0F

// The vectors a copy takes over: its removal waits while another program
// holds one of them.
#define TSR_INT_CLOCK 0x08
#define TSR_INT_KEYBOARD 0x09
#define TSR_INT_DISK 0x13
#define TSR_INT_IDLE 0x28
#define TSR_INT_MUX 0x2F

// A pop-up waits while DOS is busy; after this many busy clock ticks it is
// dropped with the error beep (DOS idle counts no ticks).
#define TSR_RETRY_TICKS 8

// The error beep: tones from TSR_BEEP_FIRST_HZ down to TSR_BEEP_LAST_HZ in
// steps of TSR_BEEP_STEP_HZ, each for TSR_BEEP_TONE_TICKS clock ticks, then
// silence.
#define TSR_BEEP_FIRST_HZ 1056
#define TSR_BEEP_LAST_HZ 768
#define TSR_BEEP_STEP_HZ 48
#define TSR_BEEP_TONES ((TSR_BEEP_FIRST_HZ - TSR_BEEP_LAST_HZ) / TSR_BEEP_STEP_HZ + 1)
#define TSR_BEEP_TONE_TICKS 1

#ifndef __ASSEMBLER__
#include <stdint.h>

namespace tsr::abi {
constexpr uint16_t MUX = TSR_MUX;
constexpr uint16_t FN_CHECK = TSR_FN_CHECK;
constexpr uint16_t FN_RELEASE = TSR_FN_RELEASE;
constexpr uint16_t FN_USER = TSR_FN_USER;
constexpr uint16_t FOUND = TSR_FOUND;
constexpr int IDLEN = TSR_IDLEN;
constexpr uint16_t NUMBERS = TSR_NUMBERS;
constexpr uint16_t NUMBER_PENDING = TSR_NUMBER_PENDING;
constexpr uint8_t SHIFT_BITS = TSR_SHIFT_BITS;
constexpr uint8_t VECTORS[] = {TSR_INT_CLOCK, TSR_INT_KEYBOARD, TSR_INT_DISK, TSR_INT_IDLE, TSR_INT_MUX};
constexpr int RETRY_TICKS = TSR_RETRY_TICKS;
constexpr uint16_t BEEP_FIRST_HZ = TSR_BEEP_FIRST_HZ;
constexpr uint16_t BEEP_LAST_HZ = TSR_BEEP_LAST_HZ;
constexpr uint16_t BEEP_STEP_HZ = TSR_BEEP_STEP_HZ;
constexpr int BEEP_TONES = TSR_BEEP_TONES;
constexpr int BEEP_TONE_TICKS = TSR_BEEP_TONE_TICKS;
static_assert(BEEP_FIRST_HZ - (BEEP_TONES - 1) * BEEP_STEP_HZ == BEEP_LAST_HZ, "the beep's tones end on the last one");
} // namespace tsr::abi
#endif

#endif
