// SPDX-License-Identifier: MIT
// The run time's calls that only a program's start makes: the command line,
// Ctrl-Break checking switched, the exit routine asked for, a run-time
// error and its message, the wait for a clock tick, the current drive and
// directory (PIXOR's installation dialog). PIXOR keeps none of them
// resident (pixor.ld), so these DOS file calls are here, not in files.cpp.
#include "platform/platform.h"
#include "platform/dos/dosrt.h"
#include "platform/dos/dosio.h"
#include "platform/dos/bda.h"
#include "platform/dos/psp.h"

namespace {

void report(uint8_t code)
{
    char msg[24] = "Runtime error ";
    char* e = msg + 14;
    char digits[4];
    int n = 0;
    do {
        digits[n++] = (char)('0' + code % 10);
        code /= 10;
    } while (code);
    while (n) *e++ = digits[--n];
    *e++ = '\r';
    *e++ = '\n';
    dos::write(1, msg, (uint16_t)(e - msg));
}

} // namespace

namespace plat {
exitproc exit_proc_get() { return dosrt_exit_proc; }
} // namespace plat

extern "C" void dosrt_run_error(uint8_t code)
{
    dosrt_error_flag = true;
    dosrt_error_report = report; // through a pointer: the end of a program keeps no text
    plat::halt(code);
}

namespace plat {

void run_error(uint8_t code) __attribute__((alias("dosrt_run_error")));

void break_check(bool on)
{
    dosrt_break_on = on;
    dosrt_break_flag = 0;
}

const char* command_tail(int* len)
{
    dos::PSP* p = dos::psp();
    *len = p->tail_length;
    return p->tail;
}

void wait_tick()
{
    // the BIOS tick count
    auto ticks = [] {
        uint16_t v;
        asm volatile("movw %1, %w0; movw %w0, %%gs; movw %%gs:%c2, %w0" : "=r"(v) : "i"(BDA_SEGMENT), "i"(BDA_TICKS));
        return v;
    };
    const uint16_t t = ticks();
    while (ticks() == t) {}
}

char f_current_drive()
{
    uint16_t ax = 0x1900;
    asm volatile("int $0x21" : "+a"(ax));
    return (char)('A' + (uint8_t)ax);
}

bool f_current_dir(char drive, char* buf)
{
    uint16_t ax = 0x4700;
    bool cf;
    asm volatile("int $0x21" : "+a"(ax), "=@ccc"(cf) : "d"((uint16_t)((drive | 0x20) - 'a' + 1)), "S"(buf) : "memory");
    return !cf;
}

} // namespace plat
