/* SPDX-License-Identifier: MIT */
/* Start-up of a tiny-model .COM and the run time's interrupt handlers.
   DOS enters at 100h with CS = DS = ES = SS = the PSP. The C++ code is
   compiled with -m16: 32-bit calls (calll/retl), cdecl, ES = DS = SS. */

        .code16gcc

#include "platform/dos/bda.h"

/* interrupts the run time takes over, and their handlers */
#define NVEC 5

        .section .text.dos_entry,"ax",@progbits
        .globl  _start
_start:
        cld
        /* a 386 or better? Only 8086 instructions until this is known:
           FLAGS bits 12-15 stay set on an 8086/8088, bits 12-14 stay clear
           on a 286 in real mode */
        pushfw
        popw    %ax
        movw    %ax, %cx                /* FLAGS as they were */
        andw    $0x0fff, %ax
        pushw   %ax
        popfw
        pushfw
        popw    %ax
        andw    $0xf000, %ax
        cmpw    $0xf000, %ax
        je      .Loldcpu
        movw    %cx, %ax
        orw     $0x7000, %ax
        pushw   %ax
        popfw
        pushfw
        popw    %ax
        pushw   %cx
        popfw
        testw   $0x7000, %ax
        jnz     .Lcpuok
        /* (short jumps only: the near form of jcc needs a 386) */
.Loldcpu:
        pushw   %cx
        popfw
        movw    $oldcpu_msg, %dx
        movb    $0x09, %ah
        int     $0x21
        movw    $0x4c01, %ax
        int     $0x21
.Lcpuok:
        /* enough memory for image, bss and stack? PSP:2 = first segment after the block */
        movw    2, %bx
        movw    %cs, %ax
        subw    %ax, %bx
        cmpw    $__dos_paras, %bx
        jb      .Lnomem
        movl    $__stack_top, %esp
        /* zero .bss */
        movw    $__bss_start, %di
        movw    $__bss_end, %cx
        subw    %di, %cx
        xorw    %ax, %ax
        rep stosb
        movw    %cs, dosrt_psp
        /* give back the rest of the block */
        movb    $0x4a, %ah
        movw    $__dos_paras, %bx
        int     $0x21
        /* take over the vectors */
        xorw    %si, %si
1:      movb    vec_num(%si), %al
        movb    $0x35, %ah
        int     $0x21                   /* ES:BX = old vector */
        movw    %si, %di
        shlw    $2, %di
        movw    %bx, dosrt_saved_vectors(%di)
        movw    %es, dosrt_saved_vectors+2(%di)
        shrw    %di
        movw    vec_new(%di), %dx
        movb    vec_num(%si), %al
        movb    $0x25, %ah
        int     $0x21                   /* DS:DX = new vector */
        incw    %si
        cmpw    $NVEC, %si
        jb      1b
        pushw   %ds
        popw    %es
        movb    $1, dosrt_hooked
        calll   program_main
        pushl   $0
        calll   dosrt_halt

.Lnomem:
        movw    $nomem_msg, %dx
        movb    $0x09, %ah
        int     $0x21
        movw    $0x4c08, %ax
        int     $0x21

/* void dosrt_restore_vectors(): puts back the vectors taken at start */
        .section .text.dosrt_restore_vectors,"ax",@progbits
        .globl  dosrt_restore_vectors
dosrt_restore_vectors:
        cmpb    $0, dosrt_hooked
        je      2f
        movb    $0, dosrt_hooked
        pushl   %esi
        pushl   %ebx
        xorw    %si, %si
        xorw    %bx, %bx
1:      movb    vec_num(%si), %al
        movb    $0x25, %ah
        pushw   %ds
        lds     dosrt_saved_vectors(%bx), %dx
        int     $0x21
        popw    %ds
        addw    $4, %bx
        incw    %si
        cmpw    $NVEC, %si
        jb      1b
        popl    %ebx
        popl    %esi
2:      retl

/* Ctrl-Break (BIOS) and Ctrl-C (DOS): note it, the console acts on it */
        .section .text.dosrt_int1b,"ax",@progbits
        .globl  dosrt_int1b, dosrt_int23
dosrt_int1b:
dosrt_int23:
        movb    $1, %cs:dosrt_break_flag
        iretw

/* DOS critical error: fail the call instead of asking Abort/Retry/Fail */
        .section .text.dosrt_int24,"ax",@progbits
        .globl  dosrt_int24
dosrt_int24:
        movb    $3, %al
        iretw

/* Keyboard intercept (int 15h fn 4Fh, called by int 9 for every scan code).
   Some emulated BIOSes (DOSBox 0.74) pass Ctrl+Pause on as E1 1D 45 with
   Ctrl down and do nothing with it. Do what an AT BIOS does for Ctrl-Break:
   empty the key buffer, store 0000h and call int 1Bh. A real keyboard sends
   E0 46 for Ctrl+Pause, which the BIOS handles itself. */
        .section .text.dosrt_int15,"ax",@progbits
        .globl  dosrt_int15
dosrt_int15:
        cmpw    $0x4f45, %ax
        jne     2f
        cmpb    $0, %cs:dosrt_hooked
        je      2f
        pushw   %ds
        pushw   %bx
        pushw   $BDA_SEGMENT
        popw    %ds
        testb   $BDA_KBD3_E1, BDA_KBD_FLAGS3    /* E1 prefix pending */
        jz      1f
        testb   $BDA_SHIFT_CTRL, BDA_SHIFT      /* Ctrl down */
        jz      1f
        movw    BDA_KBD_TAIL, %bx
        movw    %bx, BDA_KBD_HEAD       /* head = tail: buffer empty */
        movw    $0, (%bx)
        addw    $2, %bx
        cmpw    BDA_KBD_END, %bx
        jb      3f
        movw    BDA_KBD_START, %bx
3:      movw    %bx, BDA_KBD_TAIL
        int     $0x1b
1:      popw    %bx
        popw    %ds
2:      ljmpw   *%cs:dosrt_saved_vectors+16

/* Divide error: run-time error 200, on our own segments */
        .section .text.dosrt_int00,"ax",@progbits
        .globl  dosrt_int00
dosrt_int00:
        movw    %cs, %ax
        movw    %ax, %ds
        movw    %ax, %es
        movw    %ss, %bx
        cmpw    %ax, %bx
        je      1f
        movw    %ax, %ss
        movl    $__stack_top, %esp
        jmp     2f
1:      movzwl  %sp, %esp
2:      cld
        sti
        pushl   $200
        calll   dosrt_run_error

        .section .rodata.dosrt_vec,"a",@progbits
vec_num:
        .byte   0x00, 0x1b, 0x23, 0x24, 0x15

        /* what only the start-up reads: with its code (a resident program
           need not keep them) */
        .section .text.dos_entry,"ax",@progbits
vec_new:
        .word   dosrt_int00, dosrt_int1b, dosrt_int23, dosrt_int24, dosrt_int15
nomem_msg:
        .ascii  "Not enough memory\r\n$"
oldcpu_msg:
        .ascii  "This program needs a 386 or better processor.\r\n$"

        .section .bss.dosrt_vec,"aw",@nobits
        .globl  dosrt_saved_vectors, dosrt_psp, dosrt_break_flag
        .balign 4
dosrt_saved_vectors:
        .skip   4 * NVEC
dosrt_psp:
        .skip   2
dosrt_break_flag:
        .skip   1
dosrt_hooked:
        .skip   1

        .section .note.GNU-stack,"",@progbits
