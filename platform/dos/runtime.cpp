// Program end, exit-routine chain, run-time errors, Ctrl-Break checking,
// command line and DOS memory.
#include "platform/platform.h"
#include "platform/dos/dosrt.h"
#include "platform/dos/dosio.h"
#include "platform/dos/psp.h"

extern "C" char __dos_paras[];   // linker symbol: its address is the count

namespace {
plat::exitproc exit_proc;
uint8_t code_at_exit;
bool error_flag;
bool break_on = true;
}

extern "C" void dosrt_run_exit_chain() {
    while (plat::exitproc p = exit_proc) {
        exit_proc = 0;
        p();
    }
}

extern "C" void dosrt_finish() {
    dosrt_run_exit_chain();
    dosrt_restore_vectors();
    if (error_flag) {
        error_flag = false;
        char msg[24] = "Runtime error ";
        char* e = msg + 14;
        char digits[4];
        int n = 0;
        uint8_t v = code_at_exit;
        do { digits[n++] = (char)('0' + v % 10); v /= 10; } while (v);
        while (n) *e++ = digits[--n];
        *e++ = '\r';
        *e++ = '\n';
        dos::write(1, msg, (uint16_t)(e - msg));
    }
}

namespace plat {

exitproc exit_proc_get() { return exit_proc; }
void exit_proc_set(exitproc p) { exit_proc = p; }

void halt(uint8_t code) {
    code_at_exit = code;
    dosrt_finish();
    asm volatile("int $0x21" :: "a"((uint16_t)(0x4C00 | code_at_exit)));
    __builtin_unreachable();
}

void run_error(uint8_t code) {
    error_flag = true;
    halt(code);
}

bool error_pending() { return error_flag; }
void error_clear() { error_flag = false; }
uint8_t exit_code() { return code_at_exit; }

void break_check(bool on) {
    break_on = on;
    dosrt_break_flag = 0;
}

const char* command_tail(int* len) {
    dos::PSP* p = dos::psp();
    *len = p->tail_length;
    return p->tail;
}

uint16_t program_paragraphs() { return (uint16_t)(uintptr_t)__dos_paras; }

bool mem_alloc(uint16_t paras, uint16_t* largest) {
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
                 : "=a"(junk) : "d"(ax), "a"((uint16_t)0x4900) : "cc");
    *largest = paras;
    return true;
}

} // namespace plat

// Called by the console functions at key reads, key tests and output.
void dosrt_poll_break() {
    if (dosrt_break_flag) {
        dosrt_break_flag = 0;
        if (break_on) plat::halt(255);
    }
}
