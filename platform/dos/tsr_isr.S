/* The resident kit's interrupt handlers (real mode, 16-bit code).

   int 09h  the hot key: scan code and shift rule; the stroke is swallowed
   int 08h  chains first, then: a waiting pop-up when DOS is free (else the
            error beep after 8 busy ticks), the removal when it is pending
   int 28h  DOS idle: the same, with InDOS allowed to be 1
   int 2Fh  AX = 5453h: check (BX = 0), release (12h), user routine (20h)

   The kit's routines run as "tasks" on the copy's own stacks, with
   DS = ES = SS = the copy's segment, every register of the interrupted
   program (FS and GS too) saved and its SS:ESP put back afterwards. The C++
   side (tsr_dos.cpp) does the DOS-side switching. */

        .code16

#define TASK_POPUP  1
#define TASK_REMOVE 2
#define TASK_USER   3
#define BEEPTICKS   8

/* Runs the task in tsr_task on the stack whose top is in \sp and returns
   to the interrupted code with everything as it was. Interrupts are off on
   entry; the interrupted stack holds nothing of ours. */
.macro RUNTASK sp
        movb    $1, %cs:tsr_busy
        movw    %ss, %cs:tsr_save_ss
        movl    %esp, %cs:tsr_save_esp
        pushw   %cs
        popw    %ss
        movl    %cs:\sp, %esp
        pushal
        pushw   %ds
        pushw   %es
        pushw   %fs
        pushw   %gs
        movw    %cs, %ax
        movw    %ax, %ds
        movw    %ax, %es
        cld
        calll   tsr_run_task
        cli
        popw    %gs
        popw    %fs
        popw    %es
        popw    %ds
        popal
        lss     %cs:tsr_save_esp, %esp
        movb    $0, %cs:tsr_busy
.endm

        .section .text.tsr_isr,"ax",@progbits

/* ---- int 09h: keyboard ---------------------------------------------------- */
        .globl  tsr_int09
tsr_int09:
        pushw   %ax
        cmpb    $0, %cs:tsr_hot_on
        je      .Lk_chain
        inb     $0x60, %al
        cmpb    %cs:tsr_hotscan, %al
        jne     .Lk_chain
        pushw   %ds
        pushw   $0x40
        popw    %ds
        movb    0x17, %al
        popw    %ds
        andb    $0x0F, %al
        cmpb    %cs:tsr_hotmask, %al
        jne     .Lk_chain
        /* ours: acknowledge the keyboard and the interrupt controller */
        inb     $0x61, %al
        movb    %al, %ah
        orb     $0x80, %al
        outb    %al, $0x61
        movb    %ah, %al
        outb    %al, $0x61
        movb    $0x20, %al
        outb    %al, $0x20
        /* a pop-up under way or already waiting: nothing more */
        cmpb    $0, %cs:tsr_busy
        jne     1f
        cmpb    $0, %cs:tsr_pending
        jne     1f
        movb    $0, %cs:tsr_waited
        movb    $1, %cs:tsr_pending
1:      popw    %ax
        iretw
.Lk_chain:
        popw    %ax
        ljmpw   *%cs:tsr_old09

/* ---- helpers (interrupts off; they use AX, BX and DS) ------------------------ */

/* ZF set when DOS is free: InDOS (or InDOS - 1 when CL = 1) and the
   critical-error flag are 0. */
dos_free:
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

/* ZF set when int 08h, 09h, 28h and 2Fh all point at this copy. */
our_vectors:
        xorw    %ax, %ax
        movw    %ax, %ds
        movw    %cs, %ax
        cmpw    $tsr_int08, 0x08*4
        jne     1f
        cmpw    %ax, 0x08*4+2
        jne     1f
        cmpw    $tsr_int09, 0x09*4
        jne     1f
        cmpw    %ax, 0x09*4+2
        jne     1f
        cmpw    $tsr_int28, 0x28*4
        jne     1f
        cmpw    %ax, 0x28*4+2
        jne     1f
        cmpw    $tsr_int2f, 0x2F*4
        jne     1f
        cmpw    %ax, 0x2F*4+2
1:      ret

/* One step of the error beep sounded from the clock: tones 1..7, each for
   one tick, then silence. */
beep_step:
        movb    %cs:tsr_beepstep, %al
        testb   %al, %al
        jz      9f
        cmpb    $8, %al
        jb      1f
        inb     $0x61, %al
        andb    $0xFC, %al
        outb    %al, $0x61
        movb    $0, %cs:tsr_beepstep
        ret
1:      movzbw  %al, %bx
        shlw    $1, %bx
        movb    $0xB6, %al
        outb    %al, $0x43
        movw    %cs:beep_div-2(%bx), %ax
        outb    %al, $0x42
        movb    %ah, %al
        outb    %al, $0x42
        inb     $0x61, %al
        orb     $3, %al
        outb    %al, $0x61
        incb    %cs:tsr_beepstep
9:      ret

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
        cmpb    $BEEPTICKS, %cs:tsr_waited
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

/* ---- int 08h: clock tick ------------------------------------------------------ */
        .globl  tsr_int08
tsr_int08:
        pushfw
        lcallw  *%cs:tsr_old08
        cli
        cmpb    $0, %cs:tsr_busy
        jne     9f
        pushw   %ax
        pushw   %bx
        pushw   %cx
        pushw   %ds
        call    beep_step
        xorb    %cl, %cl
        call    choose_task
        popw    %ds
        popw    %cx
        popw    %bx
        testb   %al, %al
        jnz     1f
        popw    %ax
9:      iretw
1:      movb    %al, %cs:tsr_task
        popw    %ax
        RUNTASK tsr_popup_sp
        iretw

/* ---- int 28h: DOS idle ----------------------------------------------------------- */
        .globl  tsr_int28
tsr_int28:
        pushfw
        lcallw  *%cs:tsr_old28
        cli
        cmpb    $0, %cs:tsr_busy
        jne     9f
        pushw   %ax
        pushw   %bx
        pushw   %cx
        pushw   %ds
        movb    $1, %cl
        call    choose_task
        popw    %ds
        popw    %cx
        popw    %bx
        testb   %al, %al
        jnz     1f
        popw    %ax
9:      iretw
1:      movb    %al, %cs:tsr_task
        popw    %ax
        RUNTASK tsr_popup_sp
        iretw

/* ---- int 2Fh: the meeting of two copies ---------------------------------------------- */
        .globl  tsr_int2f
tsr_int2f:
        cmpw    $0x5453, %ax
        jne     .Lm_chain
        cmpw    %cs:tsr_number, %cx
        jne     .Lm_chain
        testw   %bx, %bx
        jz      .Lm_check
        cmpw    $0x12, %bx
        je      .Lm_release
        cmpw    $0x20, %bx
        je      .Lm_user
.Lm_chain:
        ljmpw   *%cs:tsr_old2f

.Lm_check:
        pushw   %cs
        popw    %es
        movw    $tsr_id, %di
        movzbw  %cs:tsr_release, %dx
        movw    $0xFFFF, %ax
        iretw

.Lm_release:
        movb    $1, %cs:tsr_release
        movb    $0, %cs:tsr_hot_on
        movb    $0, %cs:tsr_pending
        xorw    %ax, %ax
        iretw

.Lm_user:
        cmpb    $0, %cs:tsr_release
        jne     9f
        cmpb    $0, %cs:tsr_busy
        jne     9f
        testw   $0x100, %cs:tsr_options
        jz      9f
        cli
        movw    %di, %cs:tsr_param
        movw    %es, %cs:tsr_param+2
        movb    $TASK_USER, %cs:tsr_task
        RUNTASK tsr_user_sp
        xorw    %ax, %ax
        movw    $0x5453, %bx
9:      iretw                           /* refused: AX stays 5453h */

/* Ctrl-Break and Ctrl-C during a pop-up */
        .globl  tsr_iret
tsr_iret:
        iretw

        .section .rodata.tsr_isr,"a",@progbits
beep_div:
        .word   1193182/1056, 1193182/1008, 1193182/960, 1193182/912
        .word   1193182/864, 1193182/816, 1193182/768

/* ---- the kit's state, shared with tsr_dos.cpp ------------------------------------------ */
        .section .bss.tsr_isr,"aw",@nobits
        .balign 4
        .globl  tsr_old08, tsr_old09, tsr_old28, tsr_old2f
        .globl  tsr_indos, tsr_criterr, tsr_popup_sp, tsr_user_sp, tsr_param
        .globl  tsr_save_esp, tsr_save_ss, tsr_number, tsr_options, tsr_id
        .globl  tsr_hotscan, tsr_hotmask, tsr_hot_on, tsr_busy, tsr_pending
        .globl  tsr_waited, tsr_release, tsr_beepstep, tsr_task
tsr_old08:      .skip 4
tsr_old09:      .skip 4
tsr_old28:      .skip 4
tsr_old2f:      .skip 4
tsr_indos:      .skip 4
tsr_criterr:    .skip 4
tsr_popup_sp:   .skip 4
tsr_user_sp:    .skip 4
tsr_param:      .skip 4
tsr_save_esp:   .skip 4
tsr_save_ss:    .skip 2
tsr_number:     .skip 2
tsr_options:    .skip 2
tsr_id:         .skip 8
tsr_hotscan:    .skip 1
tsr_hotmask:    .skip 1
tsr_hot_on:     .skip 1
tsr_busy:       .skip 1
tsr_pending:    .skip 1
tsr_waited:     .skip 1
tsr_release:    .skip 1
tsr_beepstep:   .skip 1
tsr_task:       .skip 1

        .section .note.GNU-stack,"",@progbits
