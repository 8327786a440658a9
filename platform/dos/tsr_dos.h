// SPDX-License-Identifier: MIT
// Shared between the two parts of the real-mode resident kit: tsr_isr.S
// (what stays resident: the interrupt handlers, the tasks they run, release,
// the error beep and the kit's state) and tsr_install.cpp (what only the
// starting program runs).
#pragma once
#include <stdint.h>
#include "platform/tsr.h"
#include "platform/dos/dosrt.h"

extern "C" {
// tsr_isr.S
void tsr_int08();
void tsr_int09();
void tsr_int13();
void tsr_int28();
void tsr_int2f();
void tsr_nothing(uint32_t);
extern tsr::routine tsr_routines[tsr::ROUTINES];
extern uint32_t tsr_old08, tsr_old09, tsr_old13, tsr_old28, tsr_old2f;
extern uint32_t tsr_indos, tsr_criterr; // far pointers (segment high)
extern uint32_t tsr_popup_sp, tsr_user_sp, tsr_param;
extern uint16_t tsr_number, tsr_options;
extern char tsr_id[TSR_IDLEN];
extern uint8_t tsr_hotscan, tsr_hotmask, tsr_hot_on;
extern volatile uint8_t tsr_busy, tsr_pending, tsr_release, tsr_beepstep, tsr_task, tsr_in13;
// linker script: the end of the program's data (the stack of the start
// follows it)
extern char __bss_end[];
}
