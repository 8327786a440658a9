/* SPDX-License-Identifier: MIT */
/* Runs of frame-buffer bytes (platform.h: plat::fb_get ... fb_xor_shifted
   call these fbrun_ entry points), with string instructions and 32-bit
   registers. Called with regparm(3): the destination in AX, the source in
   DX, n in CX; memory is an offset in the program's segment, a frame-buffer
   byte (fbbyte*) an offset in FS.
   Each pair lies in its own section, so a program keeps only what it uses.
   The source is read through DS:SI; DS or ES is the frame buffer's for the
   run and put back afterwards. get and put write through ES:DI; xor has
   BX = destination - source and writes ES:[BX + SI], so that LODS moves
   both sides on.

   A nibble-shifted run is made four bytes at a time from the source bytes
   b0..b4: rol 8 of the dword b0..b3 puts b3, b0, b1, b2 into its bytes;
   their low nibbles, merged with the high nibbles of the dword b1..b4, give
   (high nibble first) H1 L3, H2 L0, H3 L1, H4 L2, which ror 4 turns into
   L0 H1, L1 H2, L2 H3, L3 H4. The loop makes two dwords a pass (entered
   half-way for an odd count). The bytes of a run's end (n mod 4) are made
   one at a time: rol 4 of the word b0, b1 leaves L0 H1 in AL. Nothing
   beyond the n + 1 source bytes is read. */

        .code16

.macro  SHIFTSTEP store4
        lodsl                           /* b0..b3 */
        roll    $8, %eax
        xorl    -3(%si), %eax           /* merged with b1..b4 under 0F0F0F0Fh */
        andl    $0x0F0F0F0F, %eax
        xorl    -3(%si), %eax
        rorl    $4, %eax
        \store4
.endm

/* CX bytes made from CX + 1 bytes at DS:SI, stored by store4 (EAX, SI
   already past the four source bytes) and store1 (AL, SI past the byte) */
.macro  SHIFTED store4, store1
        movw    %cx, %dx
        shrw    $3, %cx                 /* pairs of dwords */
        testb   $4, %dl
        jz      1f
        incw    %cx
        jmp     3f
1:      jcxz    4f
2:      SHIFTSTEP \store4
3:      SHIFTSTEP \store4
        loop    2b
4:      andw    $3, %dx
        jz      6f
5:      movw    (%si), %ax
        incw    %si
        rolw    $4, %ax
        \store1
        decw    %dx
        jnz     5b
6:
.endm

/* CX bytes from DS:SI to ES:DI */
.macro  COPY
        movw    %cx, %dx
        shrw    $2, %cx
        rep movsl
        movw    %dx, %cx
        andw    $3, %cx
        rep movsb
.endm

/* SI = DX, DI = AX, seg = FS; CF is kept */
.macro  COPYENTER seg
        pushl   %esi
        pushl   %edi
        pushw   %\seg
        movw    %dx, %si
        movw    %ax, %di
        pushw   %fs
        popw    %\seg
.endm

.macro  COPYLEAVE seg
        popw    %\seg
        popl    %edi
        popl    %esi
        retl
.endm

/* fbrun_get(uint8_t* dst, const fbbyte* src, uint16_t n), fbrun_get_shifted */
        .section .text.fb_get,"ax",@progbits
        .globl  fbrun_get, fbrun_get_shifted
fbrun_get_shifted:
        stc
        jmp     .Lget
fbrun_get:
        clc
.Lget:  COPYENTER ds
        jc      .Lget_shifted
        COPY
        COPYLEAVE ds
.Lget_shifted:
        SHIFTED stosl, stosb
        COPYLEAVE ds

/* fbrun_put(fbbyte* dst, const uint8_t* src, uint16_t n), fbrun_put_shifted */
        .section .text.fb_put,"ax",@progbits
        .globl  fbrun_put, fbrun_put_shifted
fbrun_put_shifted:
        stc
        jmp     .Lput
fbrun_put:
        clc
.Lput:  COPYENTER es
        jc      .Lput_shifted
        COPY
        COPYLEAVE es
.Lput_shifted:
        SHIFTED stosl, stosb
        COPYLEAVE es

/* fbrun_xor(fbbyte* dst, const uint8_t* src, uint16_t n), fbrun_xor_shifted */
.macro  XOR4
        xorl    %eax, %es:-4(%bx,%si)
.endm
.macro  XOR1
        xorb    %al, %es:-1(%bx,%si)
.endm

        .section .text.fb_xor,"ax",@progbits
        .globl  fbrun_xor, fbrun_xor_shifted
fbrun_xor_shifted:
        stc
        jmp     .Lxor
fbrun_xor:
        clc
.Lxor:  pushl   %esi
        pushl   %ebx
        pushw   %es
        movw    %dx, %si
        movw    %ax, %bx
        pushw   %fs
        popw    %es
        jc      .Lxor_shifted
        subw    %si, %bx
        movw    %cx, %dx
        shrw    $2, %cx
        jcxz    2f
1:      lodsl
        XOR4
        loop    1b
2:      andw    $3, %dx
        jz      .Lxor_done
3:      lodsb
        XOR1
        decw    %dx
        jnz     3b
        jmp     .Lxor_done
.Lxor_shifted:
        subw    %si, %bx
        SHIFTED XOR4, XOR1
.Lxor_done:
        popw    %es
        popl    %ebx
        popl    %esi
        retl
