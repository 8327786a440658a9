// Shared between the parts of the real-mode resident kit: tsr_isr.S (the
// interrupt handlers and their state), tsr_dos.cpp (what the resident copy
// runs) and tsr_install.cpp (what only the starting program runs).
#pragma once
#include <stdint.h>
#include "platform/tsr.h"
#include "platform/dos/dosrt.h"

extern "C" {
// tsr_isr.S
void tsr_int08();
void tsr_int09();
void tsr_int28();
void tsr_int2f();
void tsr_iret();
extern uint32_t tsr_old08, tsr_old09, tsr_old28, tsr_old2f;
extern uint32_t tsr_indos, tsr_criterr;        // far pointers (segment high)
extern uint32_t tsr_popup_sp, tsr_user_sp, tsr_param;
extern uint16_t tsr_number, tsr_options;
extern char tsr_id[8];
extern uint8_t tsr_hotscan, tsr_hotmask, tsr_hot_on;
extern volatile uint8_t tsr_busy, tsr_pending, tsr_release, tsr_beepstep, tsr_task;
// tsr_dos.cpp, called by the handlers on the copy's stack
void tsr_run_task();
// linker script: the end of the program's data (the stack of the start
// follows it)
extern char __bss_end[];
}

namespace tsrdos {

enum { MUX = 0x5453, MUX_CHECK = 0x00, MUX_RELEASE = 0x12, MUX_USER = 0x20 };

extern tsr::routine routines[tsr::ROUTINES];
extern bool dos31;               // DOS 3.10 or later

inline uint32_t farptr(uint16_t seg, uint16_t off) { return ((uint32_t)seg << 16) | off; }

void nothing(uint32_t);
void setvector(uint8_t n, uint32_t v);
void restorevectors();           // 08h, 09h, 28h, 2Fh as they were before install
int32_t dos21(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0);

// int 2Fh AX = 5453h with BX, CX, ES:DI; the registers it answers with.
struct MUXANSWER {
    uint16_t ax, bx, dx;
    uint32_t esdi;
};
MUXANSWER mux(uint16_t fn, uint16_t number, uint32_t esdi);

} // namespace tsrdos
