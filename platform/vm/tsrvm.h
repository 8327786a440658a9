// SPDX-License-Identifier: MIT
// The resident kit on the virtual Tandy 1000: what tests use to press the hot
// key, let the clock tick, make DOS busy and see the resident copies.
//
// Both copies of a program live in one process here. A copy that installs
// keeps a snapshot of the block given to tsr::set_copy_data; whenever the kit
// runs one of the copy's routines (pop-up, user routine, removal) it swaps
// that snapshot in and the running program's block out again afterwards.
#pragma once
#include <cstdint>
#include <string>

namespace tsrvm {

// No resident copies, DOS free, no foreign hooks, nothing pending. Call it
// with vm::reset().
void reset();

// ---- the copies ----------------------------------------------------------------
int copies();                          // copies in memory (removal pending included)
bool resident(const std::string& id8); // a copy with this identifier is in memory
bool release_pending(const std::string& id8);
uint16_t kept_paragraphs(const std::string& id8); // what its install kept
// The copy's data block (see tsr::set_copy_data) as the copy holds it while
// it is not running; null when there is no such copy.
const void* copy_data(const std::string& id8);
// The number of the copy's pop-ups that have run (code-2 routine called).
int popups();
// The number of sounds run with the screen dark (tsr::darkened).
int darkened();

// ---- DOS state -------------------------------------------------------------------
// The InDOS count, the critical-error flag and the BIOS disk calls (int 13h)
// in progress. A tick finds DOS free when all three are 0; DOS idle (int 28h)
// when the flag and the disk calls are 0 and InDOS is at most 1.
void set_indos(int count);
void set_critical_error(bool on);
void set_disk_calls(int count);
// The DOS version the kit sees (5.00 after reset).
void set_dos_version(int major, int minor);

// ---- keys and time ----------------------------------------------------------------
enum Stroke {
    PASSED,    // not the hot key (or no copy wants it): the key went to the program
    POPPED_UP, // the code-2 routine ran (and has returned)
    WAITING,   // DOS busy: retried at each tick, dropped with the beep after
               // TSR_RETRY_TICKS (platform/tsr_abi.h)
    IGNORED,   // a pop-up of the copy is under way: swallowed, nothing happens
};
// A key stroke with this scan code while the BIOS shift byte holds shift.
// A stroke that is not swallowed puts code into the keyboard queue. While
// the copy is still installing (its code-5 routine runs) its hot key is
// already on: the code-2 routine runs on the installing program's data.
Stroke press(uint8_t scan, uint8_t shift, int code);
// A stroke of the hot key that the last tsr::install since reset() asked
// for (its scan code, its shift mask as the shift byte); code is what the
// program gets when the stroke is not swallowed. Throws std::logic_error when
// no install ran since reset().
Stroke hotkey(int code);
// A clock tick: a waiting pop-up when DOS is free (else the beep after the
// last busy tick it may wait), then a pending removal when DOS is free, no
// pop-up is under way and no foreign program holds one of the copy's vectors.
void tick();
// DOS idle (int 28h): a waiting pop-up, or a pending removal, may run while
// InDOS is 1.
void dos_idle();

// Another program takes over a vector after the copies (08h, 09h, 13h, 28h,
// 2Fh), or gives it back.
void foreign_hook(uint8_t vector);
void foreign_unhook(uint8_t vector);

// The bytes after tsr::spare_area() filled with fill, or all still so.
void fill_after_spare(uint8_t fill);
bool after_spare_is(uint8_t fill);

} // namespace tsrvm
