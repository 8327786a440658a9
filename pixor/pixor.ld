/* PIXOR.COM: a tiny-model .COM laid out for a small resident copy.

   The picture buffer of the resident copy (PICTURE, 32004 bytes) lies at
   the start of the image, over the code and data that only the start and
   the installation use; the first pop-up, which runs after the installation,
   is the first to write it. The resident part follows: code, data, .bss
   (the pop-up stack among it). The stack the program starts on comes last
   and is not kept resident. The file therefore holds the installation code,
   zeros up to the end of the picture buffer, then the resident image.

   Only code that nothing resident calls may be listed in .install; the
   pixor_layout test checks the relocations against this placement. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

PICTUREBYTES = 32004;

SECTIONS
{
  . = 0x100;
  PICTURE = .;
  .install : {
    KEEP(*(.text.dos_entry))
    *start.S.o(.text.dosrt_int00 .text.dosrt_int15 .text.dosrt_int1b)
    *install.cpp.o(.text .text.* .rodata .rodata.* .data .data.* .bss .bss.*)
    *clipsetup.cpp.o(.text .text.* .rodata .rodata.* .data .data.* .bss .bss.*)
    *dialog.cpp.o(.text .text.* .rodata .rodata.* .data .data.* .bss .bss.*)
    *dosname.cpp.o(.text .text.* .rodata .rodata.* .data .data.* .bss .bss.*)
    *tsr_install.cpp.o(.text .text.* .rodata .rodata.* .data .data.* .bss .bss.*)
    *tgraph50.cpp.o(.text._Z9TANDY1000v .text._Z13CHECKFORTANDYv
                    .text._ZN12_GLOBAL__N_16romhasEPKc .text._Z16SKIPMACHINECHECKv)
    *tgraph50.cpp.o(.rodata._Z13CHECKFORTANDYv.*)
    *console.cpp.o(.text._Z5YESNORK8YNPROMPT .text._ZN12_GLOBAL__N_110prompttextEPKcbhh
                   .text._Z11READLINERAWPci .text._Z6CURSORb .text._Z8BLANKSTOi
                   .text._Z9TEXTCOLORh .text._Z6GOTOXYii .text._Z3BOXPKc .text._Z5WRITEPKc
                   .rodata._Z5YESNORK8YNPROMPT.*)
    *bios.cpp.o(.text._ZN4plat13con_read_lineEPciPFvvE .text._ZN4platL7rub_outEv
                .text._ZN4plat12cursor_shapeEhi .text._ZN4plat9peek_physEj
                .text._ZN4plat8con_gotoEii .text._ZN4plat7con_rowEv .text._ZN4plat7con_colEv
                .text._ZN4plat9con_writeEPKc)
    *runtime.cpp.o(.text._ZN4plat12command_tailEPi .text._ZN4plat11break_checkEb
                   .text._ZN4plat13exit_proc_getEv .text._ZN4plat9run_errorEh)
    *pixor.cpp.o(.rodata.RESIDENTID)
  }
  __install_end = .;
  . = MAX(., PICTURE + PICTUREBYTES);
  . = ALIGN(4);
  __resident_start = .;

  .text : {
    *(.text .text.*)
  }
  .rodata : { *(.rodata .rodata.*) }
  .data : {
    *(.data .data.*)
  }
  /* static constructors would need running at start-up: there must be none */
  .init_array : { *(.init_array .init_array.* .ctors .ctors.*) }
  __image_end = .;

  .bss (NOLOAD) : {
    __bss_start = .;
    *(.bss .bss.* COMMON)
    __bss_end = .;
  }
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
ASSERT(__install_end <= PICTURE + PICTUREBYTES, "the installation code must fit under the picture buffer")
ASSERT(__dos_end < 0xFFFF, "program does not fit in 64 KB: image + bss + stack must end below FFFFh")
