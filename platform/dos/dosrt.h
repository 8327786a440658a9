// SPDX-License-Identifier: MIT
// The DOS run time's own services, for the resident kit and the platform
// files. C linkage so that assembly can use them too (cdecl, 32-bit calls:
// the code is built with -m16; assembly files start with .code16gcc).
//
// What the compiled code expects whenever it runs: CS = DS = ES = SS = the
// program's segment, the high word of ESP zero, the direction flag clear.
// FS is the frame buffer's (fb_map loads it), GS is scratch (peek_phys).
#pragma once
#include <stdint.h>
#include "platform/platform.h"

extern "C" {

// Segment of the program segment prefix (= CS = DS = SS in the tiny model).
extern uint16_t dosrt_psp;

// The vectors the start-up took over, as found (offset, segment), in the
// order int 00h (divide error), 1Bh (Ctrl-Break), 23h (Ctrl-C), 24h
// (critical error), 15h (keyboard intercept: turns the Ctrl+Pause that some
// emulated BIOSes ignore into a Ctrl-Break; chains everything else).
enum { DOSRT_NVEC = 5 };
extern uint32_t dosrt_saved_vectors[DOSRT_NVEC];

// Puts those vectors back. Does nothing when they are already back.
// A program that stays resident calls it before it goes: the handlers act
// for the program that is running, which is then another one.
void dosrt_restore_vectors();

// Set to 1 by the run time's int 1Bh / 23h handlers; the console functions
// clear it when they act on it (halt(255) while break checking is on).
extern volatile uint8_t dosrt_break_flag;

// The run time's handlers, for a kit that wants them in force elsewhere:
// int 1Bh / 23h set dosrt_break_flag; int 24h fails the DOS call (AL = 3),
// so a disk error comes back as an error result and never as a prompt.
void dosrt_int1b();
void dosrt_int23();
void dosrt_int24();

// plat::halt and plat::run_error, under the names the start-up code calls
// (each is the same function as the plat:: one).
[[noreturn]] void dosrt_halt(uint8_t code);
[[noreturn]] void dosrt_run_error(uint8_t code);

// Runs the exit-routine chain as halt() does, without ending the program.
void dosrt_run_exit_chain();
// The whole end of the program without the final int 21h/4Ch: the exit
// chain, the vectors back, and "Runtime error N" when an error is pending.
void dosrt_finish();

} // extern "C"

// The run time's state that runtime.cpp and startcalls.cpp share: the
// exit-routine chain's head, a run-time error pending and what writes its
// message (set with it), Ctrl-Break checking.
extern plat::exitproc dosrt_exit_proc;
extern bool dosrt_error_flag, dosrt_break_on;
extern void (*dosrt_error_report)(uint8_t code);

extern "C" {

// Linker-script symbols: the stack the start-up set up (SP starts at
// __stack_top) and the end of the program (image + .bss + stack).
extern char __stack_bottom[], __stack_top[], __dos_end[];

} // extern "C"
