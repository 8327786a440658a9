; SPDX-License-Identifier: MIT
; GAMEPROB.COM: a program that behaves as the era's games did, for PIXOR's
; end-to-end tests. It sets Mode 9, draws a known picture and does one thing,
; chosen by the first letter of its command line:
;   A  own int 09h handler: reads port 60h, acknowledges keyboard and PIC,
;      never chains
;   B  chains int 09h but keeps the Shift keys (2Ah, 36h) for itself
;   C  chains int 09h but keeps the arrow keys (48h 4Bh 4Dh 50h)
;   D  page flipping: CRT page 4 shown, CPU page 6 at B800h (int 10h AX=0583h)
;   F  PIT channel 0 at 1,000 Hz, its own int 08h chaining the old one every
;      55th tick
;   S  a sprite moved from its own int 08h (chaining every tick): 8 x 8
;      pixels at x = 144 + 2p (p = 0..15, one on at every tick), rows
;      100-107, XORed with colour 15 over the bytes it saved from under it,
;      which it puts back at the next tick, as games do
;   T  F and S together: the sprite moves at each of the 1,000 ticks a second
;   another letter (N): the picture only
; F, S and T sample port 61h at each int 1Ch (the BIOS clock's tick): the
; lengths of the speaker's sounds in BIOS ticks.
; The picture: pixel (x, y) of page k has colour (x/8 + y/8 + 8*(x&1) + k)
; mod 16, k = 0 on page 6, k = 5 on page 4 (shown by D). Esc ends it (its own
; handler sees it in A, B, C; D reads it with int 16h). At the end it writes
; GAMEPROB.TXT:
;   S1 v08 v09 page   vectors 08h and 09h and the BIOS's page copy (0040:008Ah);
;                     once taken, it makes the empty file READY
;   S2 v08 v09 page   the same two ticks after the Esc, before it puts its vectors back
;   H seg:off         its own int 09h handler (A, B, C)
;   K xx xx ...       every byte its int 09h handler read from port 60h
;   N n n ...         (F S T) each sound: BIOS ticks with speaker and gate on
;   P n n             (F) channel 0's highest count at the start and at the end
;   C bios own        BIOS ticks (0040:006Ch) and calls of its own int 08h
;                     handler (F S T) from S1 to S2
;   Q p               (S T) the sprite's place p at the end
; S and T also write SCREEN.BIN, the 32 KB at B800h, once their clock
; handler is gone (the sprite still).
;   END
        org     100h
        cpu     386

start:
        mov     si, 81h
.skip:  lodsb
        cmp     al, ' '
        je      .skip
        and     al, 0DFh
        mov     [mode], al
        mov     ax, 3508h
        int     21h
        mov     [old08], bx
        mov     [old08+2], es
        mov     ax, 3509h
        int     21h
        mov     [old09], bx
        mov     [old09+2], es
        mov     ax, 351Ch
        int     21h
        mov     [old1c], bx
        mov     [old1c+2], es
        push    cs
        pop     es

        mov     ax, 0009h
        int     10h
        mov     ax, 0B800h
        xor     dl, dl
        call    draw
        cmp     byte [mode], 'D'
        jne     .nopages
        mov     ax, 9000h
        mov     dl, 5
        call    draw
        mov     ax, 0583h
        mov     bx, 0406h               ; BH CRT page 4, BL CPU page 6
        int     10h
.nopages:
        mov     al, [mode]
        mov     dx, kbd_a
        cmp     al, 'A'
        je      .hook
        mov     dx, kbd_b
        cmp     al, 'B'
        je      .hook
        mov     dx, kbd_c
        cmp     al, 'C'
        jne     .ready
.hook:  mov     [handler], dx
        mov     ax, 2509h
        int     21h
.ready:
        call    timed
        jne     .notimer
        cli
        mov     dx, clk_1c
        mov     ax, 251Ch
        int     21h
        cmp     byte [mode], 'F'
        je      .fast
        mov     byte [chain], 1         ; S: every tick chained
        call    sprite_xor              ; the sprite at place 0
.fast:  mov     dx, clk_f
        mov     ax, 2508h
        int     21h
        cmp     byte [mode], 'S'
        je      .slow
        mov     al, 36h
        out     43h, al
        mov     ax, 1193                ; 1,000 Hz
        out     40h, al
        mov     al, ah
        out     40h, al
.slow:  sti
.notimer:
        ; two clock ticks, so that a resident program has seen the handler
        call    tick
        call    tick
        mov     di, snap1
        call    snapshot
        mov     [clk1], eax
        mov     [own1], edx
        call    pit0max
        mov     [pit1], ax
        mov     ah, 3Ch                 ; READY: S1 is taken
        xor     cx, cx
        mov     dx, rname
        int     21h
        jc      .loop
        mov     bx, ax
        mov     ah, 3Eh
        int     21h

.loop:  sti
        hlt
        cmp     byte [quit], 0
        jne     .done
        cmp     byte [mode], 'C'
        jbe     .loop
        mov     ah, 1
        int     16h
        jz      .loop
        xor     ah, ah
        int     16h
        cmp     ah, 1
        jne     .loop
.done:
        ; two clock ticks again: what a resident program does at a tick
        ; (a handler put in front, or taken out for a removal) is done
        call    tick
        call    tick
        mov     di, snap2
        call    snapshot
        sub     eax, [clk1]
        mov     [clk1], eax
        sub     edx, [own1]
        mov     [own1], edx
        call    pit0max
        mov     [pit2], ax
        call    timed
        jne     .nof
        cli
        mov     al, 36h
        out     43h, al
        xor     al, al
        out     40h, al
        out     40h, al
        push    ds
        lds     dx, [old08]
        mov     ax, 2508h
        int     21h
        lds     dx, [cs:old1c]
        mov     ax, 251Ch
        int     21h
        pop     ds
        sti
        cmp     byte [mode], 'F'
        je      .nof
        call    dumpscreen
.nof:   push    ds
        lds     dx, [old09]
        mov     ax, 2509h
        int     21h
        pop     ds
        cmp     byte [mode], 'D'
        jne     .text
        mov     ax, 0583h
        mov     bx, 0606h
        int     10h
.text:  mov     ax, 0003h
        int     10h
        call    report
        mov     ax, 4C00h
        int     21h

; ZF set for the modes with their own clock handler (F S T)
timed:  mov     al, [mode]
        cmp     al, 'F'
        je      .y
        cmp     al, 'S'
        je      .y
        cmp     al, 'T'
.y:     ret

; SCREEN.BIN: the 32 KB at B800h
dumpscreen:
        mov     ah, 3Ch
        xor     cx, cx
        mov     dx, sname
        int     21h
        jc      .x
        mov     bx, ax
        push    ds
        push    0B800h
        pop     ds
        xor     dx, dx
        mov     cx, 8000h
        mov     ah, 40h
        int     21h
        pop     ds
        mov     ah, 3Eh
        int     21h
.x:     ret

; one clock tick of the BIOS (0040:006Ch)
tick:   push    es
        push    40h
        pop     es
        mov     ax, [es:6Ch]
.w:     sti
        hlt
        cmp     ax, [es:6Ch]
        je      .w
        pop     es
        ret

; channel 0's highest count over 4,000 reads, in AX
pit0max:
        xor     dx, dx
        mov     cx, 4000
.r:     cli
        xor     al, al
        out     43h, al
        in      al, 40h
        mov     ah, al
        in      al, 40h
        sti
        xchg    al, ah
        cmp     ax, dx
        jbe     .n
        mov     dx, ax
.n:     loop    .r
        mov     ax, dx
        ret

; the picture of page k = DL into segment AX
draw:   push    es
        mov     es, ax
        xor     bx, bx                  ; y
.row:   mov     di, bx
        and     di, 3
        shl     di, 13
        mov     ax, bx
        shr     ax, 2
        imul    ax, ax, 160
        add     di, ax
        xor     cx, cx                  ; byte in the row
.byte:  mov     ax, cx
        shr     ax, 2                   ; x/8 of both pixels
        mov     si, bx
        shr     si, 3
        add     ax, si
        add     al, dl
        and     al, 15
        mov     ah, al
        add     ah, 8
        and     ah, 15
        shl     al, 4
        or      al, ah
        stosb
        inc     cx
        cmp     cx, 160
        jb      .byte
        inc     bx
        cmp     bx, 200
        jb      .row
        pop     es
        ret

; vectors 08h and 09h and the page copy into the 9 bytes at DI; the BIOS
; tick count in EAX, its own handler's calls in EDX
snapshot:
        cli
        mov     edx, [own]
        push    ds
        xor     ax, ax
        mov     ds, ax
        mov     si, 8*4
        mov     cx, 4
        rep     movsw
        mov     al, [48Ah]
        stosb
        mov     eax, [46Ch]
        pop     ds
        sti
        ret

; the sprite at place spos: the bytes under it saved, then XORed (every
; register kept but the flags)
sprite_xor:
        pusha
        push    es
        push    0B800h
        pop     es
        mov     bx, 100
        mov     si, under
.r:     call    sprow
        mov     cx, 4
.b:     mov     al, [es:di]
        mov     [cs:si], al
        inc     si
        xor     byte [es:di], 0FFh
        inc     di
        loop    .b
        inc     bx
        cmp     bx, 108
        jb      .r
        pop     es
        popa
        ret

; DI: the offset of the sprite's first byte in row BX at place spos
sprow:  mov     di, bx
        and     di, 3
        shl     di, 13
        mov     ax, bx
        shr     ax, 2
        imul    ax, ax, 160
        add     di, ax
        movzx   ax, byte [cs:spos]
        add     di, ax
        add     di, 72
        ret

; the sprite one place on: the saved bytes put back where it was, as games
; restore the background under a sprite, then it is drawn at the next place
sprite_move:
        pusha
        push    es
        push    0B800h
        pop     es
        mov     bx, 100
        mov     si, under
.r:     call    sprow
        mov     cx, 4
.b:     mov     al, [cs:si]
        stosb
        inc     si
        loop    .b
        inc     bx
        cmp     bx, 108
        jb      .r
        mov     al, [cs:spos]
        inc     al
        and     al, 15
        mov     [cs:spos], al
        pop     es
        popa
        jmp     sprite_xor

; ---- the clock handlers of F, S and T ----------------------------------------
clk_f:  inc     dword [cs:own]
        cmp     byte [cs:mode], 'F'
        je      .nos
        call    sprite_move
.nos:   push    ax
        dec     byte [cs:chain]
        jnz     .own
        mov     al, 55
        cmp     byte [cs:mode], 'S'
        jne     .c
        mov     al, 1
.c:     mov     [cs:chain], al
        pop     ax
        jmp     far [cs:old08]
.own:   mov     al, 20h
        out     20h, al
        pop     ax
        iret

clk_1c: push    ax
        push    bx
        in      al, 61h
        and     al, 3
        cmp     al, 3
        sete    al
        cmp     al, [cs:spkon]
        je      .same
        mov     [cs:spkon], al
        test    al, al
        jnz     .start
        mov     bx, [cs:nsnd]           ; a sound ended: its length
        cmp     bx, 64
        jae     .same
        shl     bx, 1
        mov     ax, [cs:spklen]
        mov     [cs:snd+bx], ax
        inc     word [cs:nsnd]
        jmp     .same
.start: mov     word [cs:spklen], 0
.same:  inc     word [cs:spklen]
        pop     bx
        pop     ax
        jmp     far [cs:old1c]

; ---- the keyboard handlers -------------------------------------------------
logkey: ; AL: the byte read from port 60h
        push    bx
        mov     bx, [cs:nkeys]
        cmp     bx, 512
        jae     .full
        mov     [cs:keys+bx], al
        inc     word [cs:nkeys]
.full:  cmp     al, 01h                 ; Esc made
        jne     .n
        mov     byte [cs:quit], 1
.n:     pop     bx
        ret

ack:    ; keyboard and interrupt controller acknowledged
        push    ax
        in      al, 61h
        mov     ah, al
        or      al, 80h
        out     61h, al
        mov     al, ah
        out     61h, al
        mov     al, 20h
        out     20h, al
        pop     ax
        ret

kbd_a:  push    ax
        in      al, 60h
        call    logkey
        call    ack
        pop     ax
        iret

kbd_b:  push    ax
        in      al, 60h
        call    logkey
        and     al, 7Fh
        cmp     al, 2Ah
        je      .mine
        cmp     al, 36h
        je      .mine
        pop     ax
        jmp     far [cs:old09]
.mine:  call    ack
        pop     ax
        iret

kbd_c:  push    ax
        in      al, 60h
        call    logkey
        and     al, 7Fh
        cmp     al, 48h
        je      .mine
        cmp     al, 4Bh
        je      .mine
        cmp     al, 4Dh
        je      .mine
        cmp     al, 50h
        je      .mine
        pop     ax
        jmp     far [cs:old09]
.mine:  call    ack
        pop     ax
        iret

; ---- the report ---------------------------------------------------------------
report:
        mov     di, out
        mov     ax, 'S1'
        mov     si, snap1
        call    snapline
        mov     ax, 'S2'
        mov     si, snap2
        call    snapline
        mov     ax, 'H '
        stosw
        mov     ax, cs
        call    hex4
        mov     al, ':'
        stosb
        mov     ax, [handler]
        call    hex4
        call    crlf
        mov     al, 'K'
        stosb
        xor     bx, bx
.k:     cmp     bx, [nkeys]
        jae     .kend
        mov     al, ' '
        stosb
        mov     al, [keys+bx]
        call    hex2
        inc     bx
        jmp     .k
.kend:  call    crlf
        mov     al, 'N'
        stosb
        xor     bx, bx
.s:     cmp     bx, [nsnd]
        jae     .send
        mov     al, ' '
        stosb
        push    bx
        shl     bx, 1
        mov     ax, [snd+bx]
        pop     bx
        call    hex4
        inc     bx
        jmp     .s
.send:  call    crlf
        mov     ax, 'P '
        stosw
        mov     ax, [pit1]
        call    hex4
        mov     al, ' '
        stosb
        mov     ax, [pit2]
        call    hex4
        call    crlf
        mov     ax, 'C '
        stosw
        mov     eax, [clk1]
        call    hex8
        mov     al, ' '
        stosb
        mov     eax, [own1]
        call    hex8
        call    crlf
        mov     ax, 'Q '
        stosw
        mov     al, [spos]
        call    hex2
        call    crlf
        mov     ax, 'EN'
        stosw
        mov     al, 'D'
        stosb
        call    crlf
        mov     ah, 3Ch
        xor     cx, cx
        mov     dx, fname
        int     21h
        jc      .x
        mov     bx, ax
        mov     cx, di
        sub     cx, out
        mov     dx, out
        mov     ah, 40h
        int     21h
        mov     ah, 3Eh
        int     21h
.x:     ret

snapline: ; AX: the tag ('S1' little-endian), SI: the 9 bytes
        stosw
        mov     cx, 2
.v:     mov     al, ' '
        stosb
        mov     ax, [si+2]
        call    hex4
        mov     al, ':'
        stosb
        mov     ax, [si]
        call    hex4
        add     si, 4
        loop    .v
        mov     al, ' '
        stosb
        lodsb
        call    hex2
crlf:   mov     ax, 0A0Dh
        stosw
        ret

hex8:   push    eax
        shr     eax, 16
        call    hex4
        pop     eax
hex4:   push    ax
        mov     al, ah
        call    hex2
        pop     ax
hex2:   push    ax
        shr     al, 4
        call    .d
        pop     ax
.d:     and     al, 15
        add     al, '0'
        cmp     al, '9'
        jbe     .s
        add     al, 7
.s:     stosb
        ret

fname:  db      'GAMEPROB.TXT', 0
sname:  db      'SCREEN.BIN', 0
rname:  db      'READY', 0
spos:   db      0
under:  times 32 db 0
mode:   db      0
quit:   db      0
        align   2
nkeys:  dw      0
nsnd:   dw      0
spklen: dw      0
pit1:   dw      0
pit2:   dw      0
spkon:  db      0
chain:  db      55
        align   2
snd:    times 64 dw 0
handler: dw     0
old08:  dd      0
old09:  dd      0
old1c:  dd      0
own:    dd      0
own1:   dd      0
clk1:   dd      0
snap1:  times 9 db 0
snap2:  times 9 db 0
keys:   times 512 db 0
out:
