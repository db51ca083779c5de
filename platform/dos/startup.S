/* Entry of a .COM program. DOS jumps here with CS = DS = ES = SS = the
 * program segment prefix and the whole free memory given to the program.
 * The start-up checks that the segment's layout fits in that memory, puts
 * the stack at the top of the image (above the heap), clears the
 * zero-initialised data, lets the run-time note its start time, records
 * the stack pointer at which the main function is entered (the resident
 * size is measured from it) and calls the main function. If main returns,
 * the program ends with status 0. The image begins with a jump over the
 * resident control block (dos_resident.h).
 *
 * PROGRAM_MAIN names the main function; the player's is scrplay_main.
 */
#ifndef PROGRAM_MAIN
#define PROGRAM_MAIN scrplay_main
#endif

#include "platform/dos/dos_resident.h"

        .code16
        .section .startup, "ax"
        .globl  _start
_start:
        jmp     start

        /* The resident control block, at offset 0x104 in every version of
           the program: a later run finds a resident copy's block here. */
        .balign 4
        .globl  dos_resident_block
dos_resident_block:
        .skip   DOS_RESIDENT_BLOCK_SIZE

start:
        cld
        /* PSP:0002 holds the first segment above the program's memory:
           the layout must fit below it. */
        movw    %cs, %ax
        movw    %cs:2, %bx
        subw    %ax, %bx
        cmpw    $__image_paragraphs, %bx
        jb      no_memory

        movw    %ax, %ds
        movw    %ax, %es
        movw    %ax, %ss
        movl    $__stack_top, %esp
        xorl    %ebp, %ebp

        movw    $__bss_start, %di
        movw    $__bss_end, %cx
        subw    %di, %cx
        xorb    %al, %al
        rep stosb

        calll   dos_runtime_start

        /* A 32-bit near call pushes four bytes: main is entered with the
           stack pointer four below its present value. */
        movw    %sp, %ax
        subw    $4, %ax
        movw    %ax, dos_main_entry_sp
        calll   PROGRAM_MAIN

        movw    $0x4c00, %ax
        int     $0x21

no_memory:
        movw    $no_memory_text, %dx
        movb    $0x09, %ah
        int     $0x21
        movw    $0x4cff, %ax
        int     $0x21

        .section .rodata
no_memory_text:
        .ascii  "Not enough memory.\r\n$"
