// SPDX-License-Identifier: MIT
// Program end, exit-routine chain, run-time errors, Ctrl-Break checking
// and DOS memory. What only a program's start asks is in startcalls.cpp.
#include "platform/platform.h"
#include "platform/dos/dosrt.h"
#include "platform/dos/dosio.h"

extern "C" char __dos_paras[]; // linker symbol: its address is the count

plat::exitproc dosrt_exit_proc;
bool dosrt_error_flag;
void (*dosrt_error_report)(uint8_t code);
bool dosrt_break_on = true;

namespace {
uint8_t code_at_exit;
}

extern "C" void dosrt_run_exit_chain()
{
    while (plat::exitproc p = dosrt_exit_proc) {
        dosrt_exit_proc = 0;
        p();
    }
}

extern "C" void dosrt_finish()
{
    dosrt_run_exit_chain();
    dosrt_restore_vectors();
    if (dosrt_error_flag) {
        dosrt_error_flag = false;
        dosrt_error_report(code_at_exit);
    }
}

namespace plat {
void exit_proc_set(exitproc p) { dosrt_exit_proc = p; }
} // namespace plat

extern "C" void dosrt_halt(uint8_t code)
{
    code_at_exit = code;
    dosrt_finish();
    asm volatile("int $0x21" ::"a"((uint16_t)(0x4C00 | code_at_exit)));
    __builtin_unreachable();
}

namespace plat {

void halt(uint8_t code) __attribute__((alias("dosrt_halt")));

bool error_pending() { return dosrt_error_flag; }
void error_clear() { dosrt_error_flag = false; }
uint8_t exit_code() { return code_at_exit; }

uint16_t program_paragraphs() { return (uint16_t)(uintptr_t)__dos_paras; }

bool mem_alloc(uint16_t paras, uint16_t* largest)
{
    uint16_t ax, bx;
    bool cf;
    asm volatile("int $0x21" : "=a"(ax), "=b"(bx), "=@ccc"(cf) : "a"((uint16_t)0x4800), "b"(paras));
    if (cf) {
        *largest = bx;
        return false;
    }
    // The caller gets no segment to use: give the block straight back.
    uint16_t junk;
    asm volatile("mov %w1, %%es; int $0x21; pushw %%ds; popw %%es"
                 : "=a"(junk)
                 : "d"(ax), "a"((uint16_t)0x4900)
                 : "cc");
    *largest = paras;
    return true;
}

} // namespace plat

// Called by the console functions at key reads, key tests and output.
void dosrt_poll_break()
{
    if (dosrt_break_flag) {
        dosrt_break_flag = 0;
        if (dosrt_break_on) plat::halt(255);
    }
}
