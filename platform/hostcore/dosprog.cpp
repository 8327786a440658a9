// SPDX-License-Identifier: MIT
// The program's side of DOS, and the calls of platform.h on it.
#include "platform/hostcore/dosprog.h"
#include "platform/hostcore/backend.h"

#include <cstring>

namespace dosprog {

void Program::reset(uint16_t paras)
{
    freeparas = paras;
    set_tail("", 0);
    exitproc = nullptr;
    errpending = false;
    exitcode = 0;
    breakcheck = true;
}

void Program::set_tail(const char* s, size_t n)
{
    if (n > TAILMAX) n = TAILMAX;
    std::memcpy(tail, s, n);
    tail[n] = '\r';
    tail[n + 1] = 0;
    taillen = (int)n;
}

} // namespace dosprog

// =============================================================================
namespace plat {

using dosprog::program;

bool mem_alloc(uint16_t paras, uint16_t* largest)
{
    dosprog::Program& p = program();
    if (paras <= p.freeparas) {
        p.freeparas = (uint16_t)(p.freeparas - paras);
        if (largest) *largest = paras;
        return true;
    }
    if (largest) *largest = p.freeparas;
    return false;
}

uint16_t program_paragraphs() { return dosprog::PROGRAM_PARAS; }

const char* command_tail(int* len)
{
    dosprog::Program& p = program();
    if (len) *len = p.taillen;
    return p.tail;
}

exitproc exit_proc_get() { return program().exitproc; }
void exit_proc_set(exitproc p) { program().exitproc = p; }

void halt(uint8_t code)
{
    dosprog::Program& p = program();
    p.exitcode = code;
    while (p.exitproc) {
        exitproc e = p.exitproc;
        p.exitproc = nullptr;
        e();
    }
    dosprog::ended(p.exitcode);
}

void run_error(uint8_t code)
{
    program().errpending = true;
    halt(code);
}

bool error_pending() { return program().errpending; }
void error_clear() { program().errpending = false; }
uint8_t exit_code() { return program().exitcode; }
void break_check(bool on) { program().breakcheck = on; }

} // namespace plat
