// SPDX-License-Identifier: MIT
// The resident kit: keeps a program in memory, watches its hot key, calls the
// program's routines back at moments when DOS is not busy, lets a later start
// of the same program talk to the resident copy, and removes the copy again.
// Two copies meet through the multiplex interrupt 2Fh; its numbers, and the
// kit's other rules, are in platform/tsr_abi.h.
//
// DOS counts as busy while InDOS or the critical-error flag is set, or while
// a BIOS disk call (int 13h) is in progress; at DOS idle (int 28h) InDOS
// may be 1.
//
// Two implementations: platform/dos (real mode, interrupts 08h, 09h, 13h,
// 28h and 2Fh) and platform/vm (a simulation driven by tests, see tsrvm.h).
#pragma once
#include <stdint.h>
#include <stddef.h>
#include "platform/tsr_abi.h"

namespace tsr {

// Routine codes. 0, 1 and 3 exist and do nothing unless set.
enum {
    CODE_POPUP = TSR_CODE_POPUP,       // the hot key, called when DOS is not busy
    CODE_USERCALL = TSR_CODE_USERCALL, // another program asked for it (call_user_routine)
    CODE_INSTALL = TSR_CODE_INSTALL,   // 0 just before the program stays resident, 1 at removal
    ROUTINES = TSR_ROUTINES
};

// Options of install.
enum : uint16_t {
    OPT_POPUP = TSR_OPT_POPUP,       // the hot key calls the code-2 routine
    OPT_USERCALL = TSR_OPT_USERCALL, // other programs may call the code-4 routine
};

// A user routine. ARG is 0 for code 2; for code 4 the parameter block's
// far address (segment in the high word); for code 5 1 when the copy is
// being removed and 0 at installation.
typedef void (*routine)(uint32_t ARG);

// The kit's start-up: every routine slot does nothing, nothing is checked or
// installed. Runs first in the program.
void startup();

// Sets the routine of a code (0..5); other codes are ignored.
void set_routine(uint8_t code, routine r);

// The tops of the two stack areas: popup_top for the code-2 routine (the
// pop-up), user_top for the code-4 routine and for the removal (code 5 with
// 1), which never run while a pop-up is under way. The kit switches to them
// before it calls the routines; the stack of the interrupted program is
// never used for them.
void set_stacks(void* popup_top, void* user_top);

// The program's data that belongs to one copy. On DOS every copy has its
// own segment (the block is where read_copy_data reads); on the host both
// copies share one process and the kit swaps this block when it runs the
// resident copy.
void set_copy_data(void* data, size_t size);

// True when DOS is one the kit works on: 3.10 or later (older ones give no
// reliable critical-error flag). install refuses the others.
bool dos_suitable();

// Looks for a resident copy with these 8 identifier characters. -1: found,
// *number is its number (high byte FFh while its removal is pending). 0: none,
// *number is the next free number, and the kit keeps identifier and number
// for install.
int16_t check_resident(const char* id8, uint16_t* number);

// Copies size bytes of the data block (set_copy_data) of the resident copy
// with this number into out: what a later start reads of the copy it found,
// without running anything in it (both copies are the same program, so the
// block lies at the same place in each). False when no copy answers or
// its removal is pending.
bool read_copy_data(uint16_t number, void* out, size_t size);

// Asks the resident copy with this number to run its code-4 routine with
// the parameter block (far address, may be 0). 0: it ran to the end;
// anything else: no copy answered, it did not install with OPT_USERCALL, or
// it was busy.
int16_t call_user_routine(uint16_t number, uint32_t params);

// Asks the copy with this number to remove itself: its hot key is off at
// once; it goes at the next clock tick at which DOS is free, none of its
// routines runs and every vector it took over still points at it.
inline void release(uint16_t number);

// After release: waits up to ticks clock ticks for the copy with this
// number to leave memory. True when it has gone (no copy answers to the
// number any more).
bool wait_gone(uint16_t number, uint16_t ticks);

// Takes over the interrupts, switches the hot key on (scan code, and the low
// four bits of the BIOS shift byte must equal shiftmask), calls the code-5
// routine with 0 and ends the program with exit code 0, keeping paras
// paragraphs from the program segment prefix on and giving the program's
// environment block back (the removal then frees only the program's
// memory); nothing of the program's
// end-of-program chain runs then (it runs at the removal). A program that
// ends inside the code-5 routine ends as usual, with the interrupts given
// back. Returns only when the kit cannot set itself up (no check_resident
// before it; on DOS: a DOS older than 3.10, where the critical-error flag and
// failing critical errors cannot be relied on), with -1.
int16_t install(uint8_t scan, uint8_t shiftmask, uint16_t options, uint16_t paras);

// The error beep (tsr_abi.h: TSR_BEEP_*): falling tones, each for a clock
// tick, then silence. Over a Mode 9 picture the screen is dark while it
// sounds (the mode register's video-enable bit, put back from the BIOS's copy
// of the register; no byte of the screen memory changes); other modes are
// left alone.
inline void error_beep();

// Calls sound() with the screen dark while it runs, as error_beep has it:
// the sign of another failure sound.
inline void darkened(void (*sound)());

// SPARE_BYTES of the copy's own memory that cost nothing resident, free for
// a routine's scratch use (not kept between calls): on DOS the program
// segment prefix from 5Ch, its FCB areas and command tail, which nothing
// uses once the command line is read.
constexpr size_t SPARE_BYTES = 0x100 - 0x5C;
uint8_t* spare_area();

// Paragraphs from the program segment prefix to the end of what a resident
// copy needs (code, data, the two stack areas). Code and stack used only
// before installation may lie beyond it.
uint16_t resident_paragraphs();

} // namespace tsr

// release and error_beep under C names: the real-mode kit has them in
// assembly (tsr_isr.S).
#if defined(PLAT_DOS)
#define TSR_REGPARM __attribute__((regparm(1)))
#else
#define TSR_REGPARM
#endif
extern "C" {
void tsr_release_copy(uint16_t number);
void tsr_error_beep();
TSR_REGPARM void tsr_darkened(void (*sound)());
}

inline void tsr::release(uint16_t number) { tsr_release_copy(number); }
inline void tsr::error_beep() { tsr_error_beep(); }
inline void tsr::darkened(void (*sound)()) { tsr_darkened(sound); }
#if defined(PLAT_DOS)
extern "C" uint8_t tsr_spare[]; // tsr_isr.S: the PSP's offset 5Ch
inline uint8_t* tsr::spare_area() { return tsr_spare; }
#endif
