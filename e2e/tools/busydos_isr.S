/* SPDX-License-Identifier: MIT */
/* BUSYDOS's interrupt handlers (see busydos.cpp). Real mode, 16-bit code;
   each uses only the registers it saves and reaches its data through CS.

   bd_int1c  every clock tick (int 1Ch, which the BIOS's int 08h calls, also
             while a resident pop-up holds the program's own int 08h
             code), before the chain: one record of what the
             tick found (the loop ran, the cross-hair shows, the busy
             states held, the speaker and its tone), and the end of a hold
   bd_int09  the hot key (scan code 14h, both Shifts, Ctrl and Alt up) as
             the keyboard sends it, before the chain: its tick, the start of
             the holds, and the flag the disk wait watches
   bd_int28  DOS idle, called by the program's loop or by DOS in a console
             read: noted for the tick's record, then the chain
   bd_int13  the resident disk service of the test: function E7h waits with
             interrupts on until the byte at ES:BX is not 0, then CX more
             ticks; every other function goes on to the BIOS
   bd_hook   a foreign hook of one vector: counts the calls and chains */

        .code16

#define MAXTICKS 1200
#define F_LOOP   0x01                   /* the main loop ran since the last tick */
#define F_INDOS  0x02                   /* InDOS held at 1 */
#define F_CRIT   0x04                   /* the critical-error flag held at 1 */
#define F_DISK   0x08                   /* inside the int 13h wait */
#define F_IDLE   0x10                   /* int 28h called since the last tick (by anyone) */
#define F_CROSS  0x20                   /* the centre of the screen differs from the scene */
#define F_SPKR   0x40                   /* speaker on (port 61h bits 0 and 1) */
#define F_READ   0x80                   /* in a DOS console read (set by the loop) */
#define CENTRE   4078                   /* row 100, x = 156..163: under the cross-hair's centre */

        .section .text.busydos_isr,"ax",@progbits

        .globl  bd_int1c
bd_int1c:
        pushw   %ax
        pushw   %bx
        pushw   %cx
        pushw   %dx
        pushw   %ds
        pushw   %es
        movw    %cs, %ax
        movw    %ax, %ds
        movw    bd_ticks, %bx
        cmpw    $MAXTICKS, %bx
        jae     .Lt_done
        movb    bd_state, %al           /* the busy states held, int 28h seen */
        andb    $~F_IDLE, bd_state
        movw    bd_loops, %cx
        cmpw    bd_lastloops, %cx
        je      1f
        movw    %cx, bd_lastloops
        orb     $F_LOOP, %al
1:      cmpb    $0, bd_watch            /* the scene is up: look at its centre */
        je      3f
        movw    $0xB800, %cx
        movw    %cx, %es
        movl    %es:CENTRE, %ecx
        cmpl    bd_centre, %ecx
        je      3f
        orb     $F_CROSS, %al
3:      movb    %al, bd_flagsnow
        xorw    %dx, %dx
        inb     $0x61, %al
        andb    $3, %al
        cmpb    $3, %al
        jne     5f
        orb     $F_SPKR, bd_flagsnow
        /* the tone: the highest count timer 2 shows over about 2 ms is its
           divisor (mode 3 counts down from it by 2) */
        movw    $3000, %cx
4:      movb    $0x80, %al              /* latch counter 2 */
        outb    %al, $0x43
        inb     $0x42, %al
        movb    %al, %ah
        inb     $0x42, %al
        xchgb   %al, %ah
        cmpw    %dx, %ax
        jbe     6f
        movw    %ax, %dx
6:      loop    4b
5:      movb    bd_flagsnow, %al
        shlw    $2, %bx
        movb    %al, bd_rec(%bx)
        movw    %dx, bd_rec+2(%bx)
        incw    bd_ticks
        movw    bd_ticks, %ax
        /* the console read's end: Esc into the BIOS key buffer */
        cmpw    $0, bd_stuff_at
        je      7f
        cmpw    bd_stuff_at, %ax
        jb      7f
        movw    $0, bd_stuff_at
        pushw   $0x40
        popw    %es
        movw    %es:0x1c, %bx           /* tail */
        movw    %bx, %cx
        addw    $2, %cx
        cmpw    %es:0x82, %cx
        jb      6f
        movw    %es:0x80, %cx
6:      cmpw    %es:0x1a, %cx           /* full */
        je      7f
        movw    $0x011b, %es:(%bx)
        movw    %cx, %es:0x1c
7:      /* the holds end */
        cmpb    $0, bd_indos_held
        je      8f
        cmpw    bd_indos_until, %ax
        jb      8f
        lesw    bd_indos, %bx
        movb    $0, %es:(%bx)
        movb    $0, bd_indos_held
        andb    $~F_INDOS, bd_state
8:      cmpb    $0, bd_crit_held
        je      .Lt_done
        cmpw    bd_crit_until, %ax
        jb      .Lt_done
        lesw    bd_crit, %bx
        movb    $0, %es:(%bx)
        movb    $0, bd_crit_held
        andb    $~F_CRIT, bd_state
.Lt_done:
        popw    %es
        popw    %ds
        popw    %dx
        popw    %cx
        popw    %bx
        popw    %ax
        ljmpw   *%cs:bd_old1c

        .globl  bd_int09
bd_int09:
        pushw   %ax
        pushw   %bx
        pushw   %ds
        pushw   %es
        movw    %cs, %ax
        movw    %ax, %ds
        inb     $0x60, %al
        cmpb    $0x14, %al
        jne     9f
        pushw   $0x40
        popw    %es
        movb    %es:0x17, %al
        andb    $0x0F, %al
        cmpb    $3, %al
        jne     9f
        incw    bd_hotcount
        cmpw    $0xFFFF, bd_hot
        jne     9f                      /* the holds start at the first stroke */
        movw    bd_ticks, %ax
        movw    %ax, bd_hot
        movb    $1, bd_hotflag
        cmpw    $0, bd_wait_ticks
        je      0f
        addw    bd_wait_ticks, %ax
        movw    %ax, bd_stuff_at
        movw    bd_hot, %ax
0:      cmpw    $0, bd_indos_ticks
        je      1f
        lesw    bd_indos, %bx
        movb    $1, %es:(%bx)
        addw    bd_indos_ticks, %ax
        movw    %ax, bd_indos_until
        movw    bd_hot, %ax
        movb    $1, bd_indos_held
        orb     $F_INDOS, bd_state
1:      cmpw    $0, bd_crit_ticks
        je      9f
        lesw    bd_crit, %bx
        movb    $1, %es:(%bx)
        addw    bd_crit_ticks, %ax
        movw    %ax, bd_crit_until
        movb    $1, bd_crit_held
        orb     $F_CRIT, bd_state
9:      popw    %es
        popw    %ds
        popw    %bx
        popw    %ax
        ljmpw   *%cs:bd_old09

        .globl  bd_int28
bd_int28:
        orb     $F_IDLE, %cs:bd_state
        ljmpw   *%cs:bd_old28

        .globl  bd_int13
bd_int13:
        cmpb    $0xE7, %ah
        je      1f
        ljmpw   *%cs:bd_old13
1:      pushw   %ax
        pushw   %dx
        pushw   %ds
        pushw   $0x40
        popw    %ds
        sti
        movw    0x6C, %dx               /* at most 30 s for the byte */
2:      cmpb    $0, %es:(%bx)
        jne     3f
        hlt
        movw    0x6C, %ax
        subw    %dx, %ax
        cmpw    $546, %ax
        jb      2b
3:      movw    0x6C, %dx               /* then CX ticks */
4:      movw    0x6C, %ax
        subw    %dx, %ax
        cmpw    %cx, %ax
        jae     5f
        hlt
        jmp     4b
5:      popw    %ds
        popw    %dx
        popw    %ax
        xorb    %ah, %ah
        clc
        lretw   $2

        .globl  bd_hook
bd_hook:
        incw    %cs:bd_hookcalls
        ljmpw   *%cs:bd_hookold

        .section .data.busydos_isr,"aw",@progbits
        .globl  bd_signature, bd_hot
bd_signature:
        .ascii  "BUSYHOOK"
bd_hot: .word   0xFFFF

        .section .bss.busydos_isr,"aw",@nobits
        .balign 4
        .globl  bd_old1c, bd_old09, bd_old13, bd_old28, bd_hookold, bd_indos, bd_crit, bd_centre
        .globl  bd_rec, bd_ticks, bd_loops, bd_state, bd_watch, bd_hotcount, bd_hotflag
        .globl  bd_indos_ticks, bd_crit_ticks, bd_indos_held, bd_crit_held, bd_hookcalls
        .globl  bd_hookvec, bd_wait_ticks
bd_old1c:       .skip 4
bd_old28:       .skip 4
bd_old09:       .skip 4
bd_old13:       .skip 4
bd_hookold:     .skip 4
bd_indos:       .skip 4                 /* far pointers: offset, segment */
bd_crit:        .skip 4
bd_centre:      .skip 4
bd_rec:         .skip 4 * MAXTICKS      /* per tick: flags, 0, the divisor */
bd_ticks:       .skip 2
bd_loops:       .skip 2
bd_lastloops:   .skip 2
bd_hotcount:    .skip 2
bd_indos_ticks: .skip 2
bd_indos_until: .skip 2
bd_crit_ticks:  .skip 2
bd_crit_until:  .skip 2
bd_hookcalls:   .skip 2
bd_wait_ticks:  .skip 2
bd_stuff_at:    .skip 2
bd_hookvec:     .skip 1
bd_state:       .skip 1
bd_watch:       .skip 1
bd_hotflag:     .skip 1
bd_indos_held:  .skip 1
bd_crit_held:   .skip 1
bd_flagsnow:    .skip 1

        .section .note.GNU-stack,"",@progbits
