/* Memory layout of a .COM program: one 64 KB segment shared by code, data
 * and stack (CS = DS = ES = SS), loaded by DOS at offset 0x100 after the
 * program segment prefix.
 *
 *   0x0100  code (start-up first), constants, initialised data   in the file
 *           zero-initialised data, cleared by the start-up         not in the file
 *           heap, HEAP_SIZE bytes                                  not in the file
 *           stack, STACK_SIZE bytes; its top is the initial stack pointer
 */
OUTPUT_FORMAT(binary)
OUTPUT_ARCH(i386)
ENTRY(_start)

/* HEAP_SIZE and STACK_SIZE come from the link's command line (--defsym),
   with the values of platform/platform_memory.h. */

SECTIONS
{
  . = 0x100;
  .text : {
    KEEP(*(.startup))
    *(.text .text.*)
  }
  .rodata : { *(.rodata .rodata.*) }
  .data : { *(.data .data.*) }
  /* Global constructors would need the start-up to run them; the code has
     none, and this keeps it that way. */
  .init_array : { *(.init_array .init_array.* .ctors .ctors.*) }
  ASSERT(SIZEOF(.init_array) == 0, "global constructors are not supported")

  /* One section for all that is not in the file: the linker lays separate
     unloaded sections of a flat binary on top of each other. */
  .bss (NOLOAD) : ALIGN(4) {
    __bss_start = .;
    *(.bss .bss.* COMMON)
    . = ALIGN(4);
    __bss_end = .;
    __heap_start = .;
    . += HEAP_SIZE;
    __heap_end = .;
    . = ALIGN(4);
    . += STACK_SIZE;
    __stack_top = .;
  }
  ASSERT(__stack_top < 0x10000, "the program does not fit in one 64 KB segment")
  /* Paragraphs from the program segment prefix to the top of the stack:
     the memory the program needs. */
  __image_paragraphs = (__stack_top + 15) / 16;

  /DISCARD/ : { *(.eh_frame*) *(.comment) *(.note*) *(.got*) *(.igot*) }
}
