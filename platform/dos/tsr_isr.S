/* SPDX-License-Identifier: MIT */
/* The resident kit's interrupt handlers (real mode, 16-bit code).

   int 09h  the hot key: scan code and shift rule; the stroke is swallowed
   int 08h  chains first, then: a waiting pop-up when DOS is free (else the
            error beep after TSR_RETRY_TICKS busy ticks), the removal when it
            is pending
   int 28h  DOS idle: the same, with InDOS allowed to be 1
   int 13h  counts the BIOS disk calls in progress: DOS counts as busy while
            one is (the disk service is not re-entrant)
   int 2Fh  AX = TSR_MUX: check, release, user routine (tsr_abi.h)

   The kit's routines run as "tasks" on the copy's own stacks, with
   DS = ES = SS = the copy's segment, every register of the interrupted
   program (FS and GS too) saved and its SS:ESP put back afterwards. Around
   the pop-up and the removal the DOS side is switched too: the copy's PSP
   and DTA, Ctrl-Break and Ctrl-C doing nothing, critical errors failing the
   call, the extended error of the interrupted program kept. The C++ routines
   are called with 32-bit calls (cdecl), as the compiled code expects. */

        .code16

#include "platform/dos/bda.h"
#include "platform/dos/psp.h"
#include "platform/tsr_abi.h"

/* ports */
KBD_DATA_PORT = 0x60                    /* the keyboard's scan code */
SYSTEM_PORT = 0x61
KBD_ACK = 0x80                          /* its bit that acknowledges the keyboard */
SPEAKER_BITS = 0x03                     /* its bits of timer 2's gate and the speaker */
PIC_PORT = 0x20                         /* the interrupt controller's command port */
PIC_EOI = 0x20                          /* its end of interrupt */
PIT_CH0_PORT = 0x40                     /* timer 0: the clock tick */
PIT_CH2_PORT = 0x42                     /* timer 2: the speaker's tone */
PIT_MODE_PORT = 0x43
PIT_CH0_LATCH = 0x00                    /* timer 0's count latched */
PIT_CH2_SQUARE = 0xB6                   /* timer 2: low then high byte, mode 3 */

/* DOS and its int 21h functions */
INT_DOS = 0x21
DOS_SET_DTA = 0x1A
DOS_GET_DTA = 0x2F
DOS_CLOSE = 0x3E
DOS_FREE = 0x49
DOS_SET_PSP = 0x50
DOS_GET_PSP = 0x51
DOS_EXTENDED_ERROR = 0x59
DOS_SET_EXTENDED_ERROR = 0x5D0A         /* AX */

/* vectors switched around a task */
INT_CTRL_BREAK = 0x1B
INT_CTRL_C = 0x23
INT_CRITICAL_ERROR = 0x24

#define TASK_POPUP  1
#define TASK_REMOVE 2
#define TASK_USER   3

        .section .text.tsr_isr,"ax",@progbits

/* ---- int 09h: keyboard ----------------------------------------------------
   tsr_int09 is the vector the copy set. A program that sets its own int 09h
   handler later gets tsr_front09 put in front of it at the next clock tick
   (front_check): it reads port 60h (which leaves the byte for the next
   reader), tracks both Shift keys itself and calls the
   program's handler; when that handler did not chain down to tsr_int09, the
   hot key is decided there. The program putting back the vector it saved
   (tsr_int09) takes the front handler out again. tsr_kdepth: 1 while the
   front handler runs the program's handler, 2 once tsr_int09 was reached
   from it. */
        .globl  tsr_int09
tsr_int09:
        pushw   %ax
        inb     $KBD_DATA_PORT, %al
        cmpb    $1, %cs:tsr_kdepth
        jb      1f
        movb    $2, %cs:tsr_kdepth      /* reached from the front: tracked there */
        jmp     2f
1:      call    track_key
2:      call    hot_key
        jne     .Lk_chain
        /* ours: acknowledge the keyboard and the interrupt controller */
        inb     $SYSTEM_PORT, %al
        movb    %al, %ah
        orb     $KBD_ACK, %al
        outb    %al, $SYSTEM_PORT
        movb    %ah, %al
        outb    %al, $SYSTEM_PORT
        movb    $PIC_EOI, %al
        outb    %al, $PIC_PORT
        call    want_popup
        popw    %ax
        iretw
.Lk_chain:
        popw    %ax
        ljmpw   *%cs:tsr_old09

tsr_front09:
        cmpb    $0, %cs:tsr_kdepth      /* the program chained to us again */
        jne     tsr_int09
        pushw   %ax
        inb     $KBD_DATA_PORT, %al
        call    track_key
        movb    $1, %cs:tsr_kdepth
        pushw   %ax
        pushfw
        lcallw  *%cs:tsr_next09
        cli
        popw    %ax
        cmpb    $1, %cs:tsr_kdepth
        movb    $0, %cs:tsr_kdepth
        jne     1f                      /* tsr_int09 had the stroke */
        call    hot_key                 /* the program took it: seen all the same */
        jne     1f
        call    want_popup
1:      popw    %ax
        iretw

/* The Shift keys of scan code AL into tsr_kshift (the BIOS shift byte's
   bits). The shifts the keyboard adds around grey keys (after E0h) count
   too: they come in pairs and never around a T. AX is kept. */
track_key:
        pushw   %ax
        movb    %al, %ah
        andb    $0x7F, %al
        subb    $0x2A, %al
        je      1f
        subb    $0x36-0x2A, %al
        jne     8f
        movb    $BDA_SHIFT_RIGHT, %al
        jmp     2f
1:      movb    $BDA_SHIFT_LEFT, %al
2:      testb   %ah, %ah
        js      4f
        orb     %al, %cs:tsr_kshift
        jmp     8f
4:      notb    %al
        andb    %al, %cs:tsr_kshift
8:      popw    %ax
        ret

/* ZF set when scan code AL is the hot key: its scan code with the shift
   keys of the mask down: the Shift keys as our own tracking has them (a
   program's handler may keep them from the BIOS), Ctrl and Alt as the BIOS
   shift byte has them. AH is used. */
hot_key:
        cmpb    %cs:tsr_hotscan, %al
        jne     9f
        cmpb    $1, %cs:tsr_hot_on
        jne     9f
        pushw   %ds
        pushw   $BDA_SEGMENT
        popw    %ds
        movb    BDA_SHIFT, %ah
        popw    %ds
        andb    $TSR_SHIFT_BITS & ~(BDA_SHIFT_LEFT | BDA_SHIFT_RIGHT), %ah
        orb     %cs:tsr_kshift, %ah
        cmpb    %cs:tsr_hotmask, %ah
9:      ret

/* The pop-up wanted, unless one is under way or already waiting. */
want_popup:
        cmpb    $0, %cs:tsr_busy
        jne     1f
        cmpb    $0, %cs:tsr_pending
        jne     1f
        movb    $0, %cs:tsr_waited
        movb    $1, %cs:tsr_pending
1:      ret

/* At a clock tick (interrupts off; AX, BX, CX and DS used): int 09h set by a
   program after ours gets tsr_front09 in front of it, once (a program
   setting a second handler over the front one stays in front of it); the
   front handler steps aside for a pending removal, which then waits for the
   program's handler to go. */
front_check:
        xorw    %ax, %ax
        movw    %ax, %ds
        movw    TSR_INT_KEYBOARD*4, %ax
        movw    TSR_INT_KEYBOARD*4+2, %bx
        movw    %cs, %cx
        movw    %cx, %ds
        cmpw    %cx, %bx
        jne     3f
        cmpw    $tsr_int09, %ax
        jne     1f
        movb    $0, tsr_fronted         /* ours again: nothing in front */
        ret
1:      cmpb    $0, tsr_release
        je      9f
        movl    tsr_next09, %eax        /* aside */
        jmp     4f
3:      cmpb    $0, tsr_fronted
        jne     9f
        cmpb    $0, tsr_hot_on
        je      9f
        movw    %ax, tsr_next09
        movw    %bx, tsr_next09+2
        movb    $1, tsr_fronted
        pushw   %cs
        pushw   $tsr_front09
        popl    %eax
4:      xorw    %bx, %bx
        movw    %bx, %ds
        movl    %eax, TSR_INT_KEYBOARD*4
9:      ret

/* ---- helpers (interrupts off; they use AX, BX and DS) ------------------------ */

/* ZF set when DOS is free: no BIOS disk call in progress, InDOS (or
   InDOS - 1 when CL = 1) and the critical-error flag 0. The same rule, for
   the test machine: dos_free in platform/vm/tsr_model.cpp; change both. */
dos_free:
        cmpb    $0, %cs:tsr_in13
        jne     1f
        ldsw    %cs:tsr_criterr, %bx
        cmpb    $0, (%bx)
        jne     1f
        ldsw    %cs:tsr_indos, %bx
        movb    (%bx), %al
        subb    %cl, %al
        jbe     2f                      /* InDOS <= allowance: free */
1:      ret                             /* ZF clear */
2:      xorb    %al, %al                /* ZF set */
        ret

/* ZF set when int 08h, 09h, 13h, 28h and 2Fh all point into this copy,
   int 09h at tsr_int09 (the front handler has a program's behind it). */
our_vectors:
        xorw    %ax, %ax
        movw    %ax, %ds
        cmpw    $tsr_int09, TSR_INT_KEYBOARD*4
        jne     1f
        movw    %cs, %ax
        cmpw    %ax, TSR_INT_CLOCK*4+2
        jne     1f
        cmpw    %ax, TSR_INT_KEYBOARD*4+2
        jne     1f
        cmpw    %ax, TSR_INT_DISK*4+2
        jne     1f
        cmpw    %ax, TSR_INT_IDLE*4+2
        jne     1f
        cmpw    %ax, TSR_INT_MUX*4+2
1:      ret

/* One step of the error beep, at every clock tick: tones 1..TSR_BEEP_TONES,
   each until the next tick, then silence. AX and BX are kept. */
#if TSR_BEEP_TONE_TICKS != 1
#error "beep_step plays one tone per clock tick"
#endif
beep_step:
        cmpb    $0, %cs:tsr_beepstep
        je      9f
        pushw   %ax
        pushw   %bx
        movb    %cs:tsr_beepstep, %al
        cmpb    $TSR_BEEP_TONES+1, %al
        jb      1f
        inb     $SYSTEM_PORT, %al
        andb    $~SPEAKER_BITS, %al
        outb    %al, $SYSTEM_PORT
        movb    $0, %cs:tsr_beepstep
        movb    $0xFF, %ah              /* the screen back */
        call    video_sign
        jmp     8f
1:      cmpb    $1, %al
        jne     2f
        movb    $~VIDEO_ENABLE, %ah /* the first tone: the screen blanked */
        call    video_sign
        movb    $1, %al
2:      movzbw  %al, %bx
        shlw    $1, %bx
        movb    $PIT_CH2_SQUARE, %al
        outb    %al, $PIT_MODE_PORT
        movw    %cs:beep_div-2(%bx), %ax
        outb    %al, $PIT_CH2_PORT
        movb    %ah, %al
        outb    %al, $PIT_CH2_PORT
        inb     $SYSTEM_PORT, %al
        orb     $SPEAKER_BITS, %al
        outb    %al, $SYSTEM_PORT
        incb    %cs:tsr_beepstep
8:      popw    %bx
        popw    %ax
9:      ret

/* The sign to the eye of the error beep and of tsr_darkened's sound: in
   Mode 9 the screen is blanked while it sounds, by the video-enable bit of
   the mode register (3D8h), and put back from the BIOS's copy of that
   register (0040:0065); no byte of the screen memory or the BIOS data
   changes. Text modes are left alone: a program may have set that
   register there itself. AH: the mask for the copy (~VIDEO_ENABLE blanks,
   FFh puts back). AX is used. */
MODE_REGISTER_PORT = 0x3D8              /* the CRT mode register; bit 3 enables the picture */
VIDEO_ENABLE = 0x08
video_sign:
        pushw   %ds
        pushw   %dx
        xorw    %dx, %dx
        movw    %dx, %ds
        cmpb    $9, BDA_SEGMENT*16+BDA_VIDEO_MODE
        jne     1f
        movb    BDA_SEGMENT*16+BDA_MODE_REG, %al
        andb    %ah, %al
        movw    $MODE_REGISTER_PORT, %dx
        outb    %al, %dx
1:      popw    %dx
        popw    %ds
        ret

/* void tsr_darkened(void (*sound)()) (tsr::darkened), regparm(1): the
   function in EAX called with the screen blanked as by the error beep. */
        .globl  tsr_darkened
tsr_darkened:
        xchgl   %eax, %ecx              /* the shortest move: EAX is free */
        movb    $~VIDEO_ENABLE, %ah
        call    video_sign
        calll   *%ecx
        movb    $0xFF, %ah
        call    video_sign
        retl

/* void tsr_error_beep() (tsr::error_beep): the sweep as the clock plays it,
   waited for. */
        .globl  tsr_error_beep
tsr_error_beep:
        cli
        movb    $1, %cs:tsr_beepstep
        call    beep_step
1:      sti
        hlt
        cmpb    $0, %cs:tsr_beepstep
        jne     1b
        retl

/* Decides what a tick (CL = 0) or DOS idle (CL = 1) does: AL = the task to
   run, or 0. */
choose_task:
        cmpb    $0, %cs:tsr_pending
        je      3f
        call    dos_free
        jnz     2f
        movb    $0, %cs:tsr_pending
        movb    $TASK_POPUP, %al
        ret
2:      testb   %cl, %cl                /* DOS idle counts no ticks */
        jnz     3f
        incb    %cs:tsr_waited
        cmpb    $TSR_RETRY_TICKS, %cs:tsr_waited
        jb      3f
        movb    $0, %cs:tsr_pending
        movb    $1, %cs:tsr_beepstep
        call    beep_step
3:      cmpb    $0, %cs:tsr_release
        je      8f
        call    dos_free
        jnz     8f
        call    our_vectors
        jnz     8f
        movb    $TASK_REMOVE, %al
        ret
8:      xorb    %al, %al
        ret

/* ---- int 08h: clock tick; int 28h: DOS idle ------------------------------------ */
        .globl  tsr_int08, tsr_int28
tsr_int08:
        pushfw
        lcallw  *%cs:tsr_old08
        cli
        call    beep_step
        cmpb    $0, %cs:tsr_busy
        jne     .Liret
        pushw   %ax
        pushw   %bx
        pushw   %cx
        pushw   %ds
        call    front_check
        xorb    %cl, %cl
        jmp     .Lchoose

tsr_int28:
        pushfw
        lcallw  *%cs:tsr_old28
        cli
        cmpb    $0, %cs:tsr_busy
        jne     .Liret
        pushw   %ax
        pushw   %bx
        pushw   %cx
        pushw   %ds
        movb    $1, %cl
.Lchoose:
        call    choose_task
        popw    %ds
        popw    %cx
        popw    %bx
        movb    %al, %cs:tsr_task
        testb   %al, %al
        popw    %ax
        jz      .Liret
        cmpb    $TASK_REMOVE, %cs:tsr_task
        je      1f
        pushl   %cs:tsr_popup_sp
        jmp     2f
1:      pushl   %cs:tsr_user_sp         /* no pop-up and no user routine runs now */
2:      popl    %cs:tsr_task_sp

/* Runs the task in tsr_task on the stack whose top is in tsr_task_sp and
   returns to the interrupted code with everything as it was (a user routine
   answers AX = 0, BX = TSR_MUX). Interrupts are off here; the interrupted
   stack holds nothing of ours. */
.Lrun:
        movb    $1, %cs:tsr_busy
        movw    %ss, %cs:tsr_save_ss
        movl    %esp, %cs:tsr_save_esp
        pushw   %cs
        popw    %ss
        movl    %cs:tsr_task_sp, %esp
        pushal
        pushw   %ds
        pushw   %es
        pushw   %fs
        pushw   %gs
        /* the keyboard belongs to the pop-up: int 09h straight to ours
           (the BIOS's behind it) until it ends; port 61h's gate and
           speaker bits are put back afterwards */
        cmpb    $TASK_POPUP, %cs:tsr_task
        jne     1f
        xorw    %ax, %ax
        movw    %ax, %ds
        movb    %al, %cs:tsr_kdepth
        movw    %ax, %cs:tsr_hmax       /* hold08 finds the divisor anew */
        pushw   %cs
        pushw   $tsr_int09
        popl    %eax
        xchgl   %eax, TSR_INT_KEYBOARD*4
        movl    %eax, %cs:tsr_keys09
        inb     $SYSTEM_PORT, %al       /* the gate and the speaker, given back */
        movb    %al, %cs:tsr_port61
        pushw   %cs                     /* the clock: the program's timer code held */
        pushw   $hold08
        popl    %eax
        xchgl   %eax, TSR_INT_CLOCK*4
        movl    %eax, %cs:tsr_clock08
1:      movw    %cs, %ax
        movw    %ax, %ds
        movw    %ax, %es
        cld
        sti
        call    run_task
        cli
        cmpb    $TASK_POPUP, %cs:tsr_task
        jne     1f
        xorw    %ax, %ax
        movw    %ax, %ds
        movl    %cs:tsr_keys09, %eax
        movl    %eax, TSR_INT_KEYBOARD*4
        movl    %cs:tsr_clock08, %eax
        movl    %eax, TSR_INT_CLOCK*4
        movb    %cs:tsr_port61, %al     /* written back as read, as sound() does */
        outb    %al, $SYSTEM_PORT
1:
        popw    %gs
        popw    %fs
        popw    %es
        popw    %ds
        popal
        lss     %cs:tsr_save_esp, %esp
        movb    $0, %cs:tsr_busy
        cmpb    $TASK_USER, %cs:tsr_task
        jne     .Liret
        xorw    %ax, %ax
        movw    $TSR_MUX, %bx
.Liret:
        iretw

/* int 08h while the pop-up is up: the program's timer code does not run
   (a sprite it moves holds still), the BIOS clock keeps time at whatever
   rate the program set channel 0 to. Channel 0's count read as the tick
   comes is its divisor (less the few counts of the interrupt's delay; the
   highest one seen is kept; FF00h and more is the BIOS's 65,536); the
   divisors are summed in 16 bits and the BIOS's handler (with the error
   beep's step) runs at each carry, once per 65,536 counts as at the BIOS's
   rate; the other ticks are only acknowledged. */
hold08:
        pushw   %ax
        xorb    %al, %al                /* PIT_CH0_LATCH */
        outb    %al, $PIT_MODE_PORT
        inb     $PIT_CH0_PORT, %al
        movb    %al, %ah
        inb     $PIT_CH0_PORT, %al
        xchgb   %al, %ah
        decw    %ax                     /* the divisor less 1 (0: 65,536) */
        cmpw    %cs:tsr_hmax, %ax
        jbe     1f
        movw    %ax, %cs:tsr_hmax
1:      movw    %cs:tsr_hmax, %ax
        cmpb    $0xFF, %ah
        jne     2f
        movb    $0xFF, %al
2:      stc                             /* the divisor added: a carry is a BIOS tick */
        adcw    %ax, %cs:tsr_hacc
        jc      3f
        movb    $PIC_EOI, %al           /* the interrupt controller acknowledged */
        outb    %al, $PIC_PORT
        popw    %ax
        iretw
3:      popw    %ax
        pushfw
        lcallw  *%cs:tsr_old08
        cli
        call    beep_step
        iretw

/* ---- int 13h: BIOS disk service ------------------------------------------------------
   The call goes on as it came (registers and flags); it returns with the
   flags the service left, CF above all. */
        .globl  tsr_int13
tsr_int13:
        incb    %cs:tsr_in13
        pushfw
        lcallw  *%cs:tsr_old13
        pushfw
        decb    %cs:tsr_in13
        popfw
        lretw   $2

/* ---- int 2Fh: the meeting of two copies ---------------------------------------------- */
        .globl  tsr_int2f
tsr_int2f:
        cmpw    $TSR_MUX, %ax
        jne     .Lm_chain
        cmpw    %cs:tsr_number, %cx
        jne     .Lm_chain
#if TSR_FN_CHECK != 0
#error "the check is tested for with testw"
#endif
        testw   %bx, %bx
        jz      .Lm_check
        cmpw    $TSR_FN_RELEASE, %bx
        je      .Lm_release
        cmpw    $TSR_FN_USER, %bx
        je      .Lm_user
.Lm_chain:
        ljmpw   *%cs:tsr_old2f

.Lm_check:
        pushw   %cs
        popw    %es
        movw    $tsr_id, %di
        movzbw  %cs:tsr_release, %dx
        movw    $TSR_FOUND, %ax
        iretw

.Lm_release:
        movb    $1, %cs:tsr_release
        movb    $0, %cs:tsr_hot_on
        movb    $0, %cs:tsr_pending
        xorw    %ax, %ax
        iretw

.Lm_user:
        cmpb    $0, %cs:tsr_release
        jne     .Liret
        cmpb    $0, %cs:tsr_busy
        jne     .Liret
        testw   $TSR_OPT_USERCALL, %cs:tsr_options
        jz      .Liret                  /* refused: AX stays TSR_MUX */
        cli
        movw    %di, %cs:tsr_param
        movw    %es, %cs:tsr_param+2
        movb    $TASK_USER, %cs:tsr_task
        pushl   %cs:tsr_user_sp
        popl    %cs:tsr_task_sp
        jmp     .Lrun

/* Ctrl-Break and Ctrl-C during a pop-up */
        .globl  tsr_iret
tsr_iret:
        iretw

/* ---- the tasks (on the copy's stack, DS = ES = SS = CS, interrupts on) ---------- */

run_task:
        movb    tsr_task, %al
        cmpb    $TASK_USER, %al
        jne     1f
        pushl   tsr_param
        calll   *tsr_routines+TSR_CODE_USERCALL*4
        addl    $4, %esp
        ret
1:      call    enter_dos
        cmpb    $TASK_REMOVE, tsr_task
        je      2f
        pushl   $0
        calll   *tsr_routines+TSR_CODE_POPUP*4
        addl    $4, %esp
        jmp     leave_dos
2:      call    remove_copy
        jmp     leave_dos

/* Makes the copy's PSP, DTA and break and critical-error handling current,
   keeping the interrupted program's. */
enter_dos:
        movb    $DOS_EXTENDED_ERROR, %ah /* destroys DS, ES, ... */
        xorw    %bx, %bx
        pushl   %ebp
        int     $INT_DOS
        popl    %ebp
        movw    %ax, %cs:st_error
        movw    %bx, %cs:st_error+2
        movw    %cx, %cs:st_error+4     /* the other 8 words stay 0, as the start left them */
        movw    %cs, %ax
        movw    %ax, %ds
        movw    %ax, %es
        movb    $DOS_GET_PSP, %ah
        int     $INT_DOS
        movw    %bx, st_psp
        movb    $DOS_SET_PSP, %ah
        movw    dosrt_psp, %bx
        int     $INT_DOS
        movb    $DOS_GET_DTA, %ah
        int     $INT_DOS
        movw    %bx, st_dta
        movw    %es, st_dta+2
        movb    $DOS_SET_DTA, %ah
        movw    $PSP_TAIL_LENGTH, %dx   /* the DTA DOS sets at start (in the spare area: no task uses it) */
        int     $INT_DOS
        xorw    %ax, %ax
        movw    %ax, %es
        cli
        movl    %es:INT_CTRL_BREAK*4, %eax
        movl    %eax, st_v1b
        movl    %es:INT_CTRL_C*4, %eax
        movl    %eax, st_v23
        movl    %es:INT_CRITICAL_ERROR*4, %eax
        movl    %eax, st_v24
        movw    %cs, %ax
        movw    $tsr_iret, %es:INT_CTRL_BREAK*4
        movw    %ax, %es:INT_CTRL_BREAK*4+2
        movw    $tsr_iret, %es:INT_CTRL_C*4
        movw    %ax, %es:INT_CTRL_C*4+2
        movw    $dosrt_int24, %es:INT_CRITICAL_ERROR*4
        movw    %ax, %es:INT_CRITICAL_ERROR*4+2
        sti
        movw    %ax, %es
        ret

/* Puts the interrupted program's DOS state back. */
leave_dos:
        xorw    %ax, %ax
        movw    %ax, %es
        cli
        movl    st_v1b, %eax
        movl    %eax, %es:INT_CTRL_BREAK*4
        movl    st_v23, %eax
        movl    %eax, %es:INT_CTRL_C*4
        movl    st_v24, %eax
        movl    %eax, %es:INT_CRITICAL_ERROR*4
        sti
        pushw   %cs
        popw    %es
        movb    $DOS_SET_DTA, %ah
        ldsw    st_dta, %dx
        int     $INT_DOS
        pushw   %cs
        popw    %ds
        movb    $DOS_SET_PSP, %ah
        movw    st_psp, %bx
        int     $INT_DOS
        movw    $DOS_SET_EXTENDED_ERROR, %ax /* the extended error back */
        movw    $st_error, %dx
        pushl   %ebp
        int     $INT_DOS
        popl    %ebp
        pushw   %cs
        popw    %ds
        pushw   %cs
        popw    %es
        ret

/* The removal: files, environment and program memory given back, the
   code-5 routine with 1, the end-of-program chain, the vectors back. The
   code runs on in the freed block until the interrupt returns; nothing
   allocates memory before that. */
remove_copy:
        xorw    %bx, %bx
1:      movb    $DOS_CLOSE, %ah
        int     $INT_DOS
        incw    %bx
        cmpw    $PSP_HANDLE_SLOTS, %bx
        jb      1b
        movw    PSP_ENVIRONMENT, %ax
        testw   %ax, %ax
        jz      2f
        movw    %ax, %es
        movb    $DOS_FREE, %ah
        int     $INT_DOS
2:      pushw   %cs
        popw    %es
        movb    $DOS_FREE, %ah
        int     $INT_DOS
        pushw   %cs
        popw    %es
        pushl   $1
        calll   *tsr_routines+TSR_CODE_INSTALL*4
        addl    $4, %esp
        calll   dosrt_run_exit_chain
        calll   dosrt_restore_vectors
        xorw    %ax, %ax
        movw    %ax, %es
        cli
        movl    tsr_old08, %eax
        movl    %eax, %es:TSR_INT_CLOCK*4
        movl    tsr_old09, %eax
        movl    %eax, %es:TSR_INT_KEYBOARD*4
        movl    tsr_old13, %eax
        movl    %eax, %es:TSR_INT_DISK*4
        movl    tsr_old28, %eax
        movl    %eax, %es:TSR_INT_IDLE*4
        movl    tsr_old2f, %eax
        movl    %eax, %es:TSR_INT_MUX*4
        sti
        pushw   %cs
        popw    %es
        ret

/* void tsr_release_copy(uint16_t number) (tsr::release): int 2Fh,
   AX = TSR_MUX, BX = TSR_FN_RELEASE */
        .globl  tsr_release_copy
tsr_release_copy:
        pushl   %ebx
        pushl   %esi
        pushl   %edi
        pushl   %ebp
        pushw   %es
        movw    4*4+2+4(%esp), %cx
        movw    $TSR_MUX, %ax
        movw    $TSR_FN_RELEASE, %bx
        int     $TSR_INT_MUX
        popw    %es
        popl    %ebp
        popl    %edi
        popl    %esi
        popl    %ebx
        retl

/* plat::fb_map() of a resident copy: the page the screen shows, which a
   program flipping pages may have made another than the CPU page at
   B800h. The pages come from the BIOS's copy of the page register
   (0040:008Ah), read directly: the BIOS's own read, int 10h AX=0580h,
   writes the copy back to the port in DOSBox. Shown page p of a 640 KB
   machine is at segment 8000h + p * 400h; while it is the CPU page, B800h
   as everywhere else. */
        .globl  _ZN4plat6fb_mapEv
_ZN4plat6fb_mapEv:
        pushw   $BDA_SEGMENT
        popw    %fs
        movb    %fs:BDA_PAGE_REG, %al   /* bits 0-2 CRT page, 3-5 CPU page */
        movb    %al, %ah
        shrb    $3, %ah
        xorb    %al, %ah
        movw    $0xB800, %dx
        testb   $7, %ah
        jz      1f
        andb    $7, %al
        shlb    $2, %al
        addb    $0x80, %al
        movb    %al, %dh
        movb    $0, %dl
1:      movw    %dx, %fs
        xorl    %eax, %eax
        retl

/* The routine of a code nobody set. */
        .globl  tsr_nothing
tsr_nothing:
        retl

/* tsr::spare_area: the FCB areas and the command tail of the copy's PSP */
        .globl  tsr_spare
        .set    tsr_spare, PSP_FCB1
#if PSP_FCB1 + 0xA4 != 0x100
#error "the spare area is the PSP from its first FCB on"
#endif

        .section .rodata.tsr_isr,"a",@progbits
beep_div:                               /* timer 2's divisors: 1193182 Hz / tone */
        .set    .Lhz, TSR_BEEP_FIRST_HZ
        .rept   TSR_BEEP_TONES
        .word   1193182/.Lhz
        .set    .Lhz, .Lhz-TSR_BEEP_STEP_HZ
        .endr

        .section .data.tsr_isr,"aw",@progbits
        .balign 4
        .globl  tsr_routines
tsr_routines:
        .rept   TSR_ROUTINES
        .long   tsr_nothing
        .endr

/* ---- the kit's state, shared with tsr_install.cpp ------------------------------------- */
        .section .bss.tsr_isr,"aw",@nobits
        .balign 4
        .globl  tsr_old08, tsr_old09, tsr_old13, tsr_old28, tsr_old2f
        .globl  tsr_indos, tsr_criterr, tsr_popup_sp, tsr_user_sp, tsr_param
        .globl  tsr_save_esp, tsr_save_ss, tsr_number, tsr_options, tsr_id
        .globl  tsr_hotscan, tsr_hotmask, tsr_hot_on, tsr_busy, tsr_pending
        .globl  tsr_waited, tsr_release, tsr_beepstep, tsr_task, tsr_in13
tsr_old08:      .skip 4
tsr_old09:      .skip 4
tsr_old13:      .skip 4
tsr_old28:      .skip 4
tsr_old2f:      .skip 4
tsr_indos:      .skip 4
tsr_criterr:    .skip 4
tsr_popup_sp:   .skip 4
tsr_user_sp:    .skip 4
tsr_param:      .skip 4
tsr_save_esp:   .skip 4                 /* then tsr_save_ss: lss loads both */
tsr_save_ss:    .skip 2
        .balign 4
tsr_task_sp:    .skip 4
tsr_number:     .skip 2
tsr_options:    .skip 2
tsr_id:         .skip TSR_IDLEN
tsr_hotscan:    .skip 1
tsr_hotmask:    .skip 1
tsr_hot_on:     .skip 1
tsr_busy:       .skip 1
tsr_pending:    .skip 1
tsr_waited:     .skip 1
tsr_release:    .skip 1
tsr_beepstep:   .skip 1
tsr_task:       .skip 1
tsr_in13:       .skip 1                 /* BIOS disk calls in progress */
tsr_kshift:     .skip 1                 /* the Shift keys down, as ours saw them */
tsr_kdepth:     .skip 1
tsr_fronted:    .skip 1                 /* tsr_front09 was put in front once */
tsr_port61:     .skip 1                 /* port 61h when the pop-up came */
        .balign 4
tsr_next09:     .skip 4                 /* the program's handler behind tsr_front09 */
tsr_keys09:     .skip 4                 /* int 09h during the pop-up */
tsr_clock08:    .skip 4                 /* int 08h during the pop-up */
tsr_hacc:       .skip 2                 /* hold08: counts of channel 0 not yet a BIOS tick */
tsr_hmax:       .skip 2                 /* hold08: channel 0's divisor less 1 */
/* the interrupted program's, during a task: DTA, vectors 1Bh, 23h, 24h,
   PSP, the extended error (AX BX CX, then zeros: the 11 words of int 21h
   5D0Ah) */
st_dta:         .skip 4
st_v1b:         .skip 4
st_v23:         .skip 4
st_v24:         .skip 4
st_psp:         .skip 2
st_error:       .skip 22

        .section .note.GNU-stack,"",@progbits
