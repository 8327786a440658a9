/* SPDX-License-Identifier: MIT */
/* PIXOR.COM: a tiny-model .COM laid out for a small resident copy.

   The resident part comes first: a jump to the start-up code at 100h, then
   the code, data and .bss that the resident copy uses (the stream buffer and
   the pop-up stack among it). RESIDENTSIZE ends there. After it lie the code
   and data that only the start and the installation use (.install, placed
   by object file), then the stack the program starts on; neither is kept.
   The file therefore holds the resident image, zeros for its .bss, then the
   installation's image.

   Only objects that nothing resident calls may be listed in .install; the
   pixor.layout test checks the relocations against this placement. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

SECTIONS
{
  . = 0x100;
  /* near jump to the start-up code, which lies in .install */
  .entry : {
    BYTE(0xE9)
    SHORT(_start - 0x103)
  }

  .text : {
    EXCLUDE_FILE(*install.cpp.o *clipsetup.cpp.o *dialog.cpp.o *dosname.cpp.o
                   *machinecheck.cpp.o *textout.cpp.o *lineinput.cpp.o *yesno.cpp.o
                   *tsr_install.cpp.o *dialogio.cpp.o *startcalls.cpp.o *start.S.o) *(.text .text.*)
    *start.S.o(.text.dosrt_restore_vectors .text.dosrt_int24)
  }
  .rodata : {
    EXCLUDE_FILE(*install.cpp.o *clipsetup.cpp.o *dialog.cpp.o *dosname.cpp.o
                   *machinecheck.cpp.o *textout.cpp.o *lineinput.cpp.o *yesno.cpp.o
                   *tsr_install.cpp.o *dialogio.cpp.o *startcalls.cpp.o) *(.rodata .rodata.*)
  }
  .data : {
    EXCLUDE_FILE(*install.cpp.o *clipsetup.cpp.o *dialog.cpp.o *dosname.cpp.o
                   *machinecheck.cpp.o *textout.cpp.o *lineinput.cpp.o *yesno.cpp.o
                   *tsr_install.cpp.o *dialogio.cpp.o *startcalls.cpp.o) *(.data .data.*)
  }
  /* static constructors would need running at start-up: there must be none */
  .init_array : { *(.init_array .init_array.* .ctors .ctors.*) }

  .bss (NOLOAD) : {
    __bss_start = .;
    EXCLUDE_FILE(*install.cpp.o *clipsetup.cpp.o *dialog.cpp.o *dosname.cpp.o
                   *machinecheck.cpp.o *textout.cpp.o *lineinput.cpp.o *yesno.cpp.o
                   *tsr_install.cpp.o *dialogio.cpp.o *startcalls.cpp.o) *(.bss .bss.* COMMON)
    __bss_end = .;
  }
  . = ALIGN(16);
  __resident_end = .;

  /* What only the start and the installation run. Its .bss is part of the
     file (zeros), so the start-up's clearing of .bss stays one range. */
  .install : {
    *install.cpp.o(.text .text.* .rodata .rodata.* .data .data.* .bss .bss.*)
    *clipsetup.cpp.o(.text .text.* .rodata .rodata.* .data .data.* .bss .bss.*)
    *dialog.cpp.o(.text .text.* .rodata .rodata.* .data .data.* .bss .bss.*)
    *dosname.cpp.o(.text .text.* .rodata .rodata.* .data .data.* .bss .bss.*)
    *machinecheck.cpp.o(.text .text.* .rodata .rodata.* .data .data.* .bss .bss.*)
    *textout.cpp.o(.text .text.* .rodata .rodata.* .data .data.* .bss .bss.*)
    *lineinput.cpp.o(.text .text.* .rodata .rodata.* .data .data.* .bss .bss.*)
    *yesno.cpp.o(.text .text.* .rodata .rodata.* .data .data.* .bss .bss.*)
    *tsr_install.cpp.o(.text .text.* .rodata .rodata.* .data .data.* .bss .bss.*)
    *dialogio.cpp.o(.text .text.* .rodata .rodata.* .data .data.* .bss .bss.*)
    *startcalls.cpp.o(.text .text.* .rodata .rodata.* .data .data.* .bss .bss.*)
    /* the start-up and the run time's handlers, given back at installation */
    KEEP(*(.text.dos_entry))
    *start.S.o(.text.dosrt_int00 .text.dosrt_int15 .text.dosrt_int1b)
  }
  __image_end = .;

  .stack (NOLOAD) : {
    . = ALIGN(16);
    __stack_bottom = .;
    . += __stack_size;
    . = ALIGN(16);
    __stack_top = .;
  }
  __dos_end = .;
  __dos_paras = (__dos_end + 15) / 16;

  /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) *(.fini_array*) *(.dtors*) }
}

ASSERT(SIZEOF(.init_array) == 0, "static constructors are not supported: initialise static data with constants")
ASSERT(__dos_end < 0xFFFF, "program does not fit in 64 KB: image + bss + stack must end below FFFFh")
