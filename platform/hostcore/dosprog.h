// SPDX-License-Identifier: MIT
// The running program's side of DOS on a host backend: the command tail, the
// free memory a program may ask for, the exit-routine chain with its exit
// code and pending run-time error, and whether Ctrl-Break is checked.
// dosprog.cpp implements plat::mem_alloc, program_paragraphs, command_tail,
// the exit chain calls, halt and break_check on the state that the backend's
// program() returns; the backend says how a program ends (backend.h).
#pragma once
#include "platform/platform.h"

#include <stddef.h>
#include <stdint.h>

namespace dosprog {

enum { TAILMAX = 126 };
constexpr uint16_t PROGRAM_PARAS = 0x1000; // a .COM keeps its 64 KB segment

struct Program {
    uint16_t freeparas;
    char tail[TAILMAX + 2]; // as DOS has it: the text, CR (and a NUL here)
    int taillen;
    plat::exitproc exitproc;
    bool errpending;
    uint8_t exitcode;
    bool breakcheck;

    // FREEPARAS free, empty tail, no exit routine, no error, code 0,
    // Ctrl-Break checked.
    void reset(uint16_t freeparas);
    // The tail as typed after the program name, cut to TAILMAX.
    void set_tail(const char* s, size_t n);
};

} // namespace dosprog
