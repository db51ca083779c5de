/* The frame that the run-time's entries from outside (the timer interrupt
 * entry, the resident copy's song entry) build around compiled code. The
 * compiled code addresses stack data through DS, so it runs only on a
 * stack inside the program's own segment with SS = DS = ES: an entry saves
 * the caller's registers on the caller's stack, notes that stack, moves to
 * a stack of its own in the program's segment and clears the direction
 * flag; on the way out it returns to the caller's stack and restores.
 *
 * Caller's stack while the compiled code runs:
 *   sp+8   edi esi ebp esp ebx edx ecx eax             pushal, eax highest
 *   sp+0   gs fs es ds                                 ds highest
 *
 * Assembly macros, for the entries' .S files.
 */
#ifndef PLATFORM_DOS_ENTRY_FRAME_H
#define PLATFORM_DOS_ENTRY_FRAME_H

/* Saves the caller's registers and stack (in the words at saved_esp and
   saved_ss), then runs on the stack whose top the operand `top` gives. */
.macro enter_own_segment saved_esp, saved_ss, top
        pushal
        pushw   %ds
        pushw   %es
        pushw   %fs
        pushw   %gs
        movl    %esp, %cs:\saved_esp
        movw    %ss, %cs:\saved_ss
        movw    %cs, %ax
        /* A move to SS holds off interrupts until after the next
           instruction: the stack switch cannot be split. */
        movw    %ax, %ss
        movl    \top, %esp
        movw    %ax, %ds
        movw    %ax, %es
        cld
.endm

/* Back on the caller's stack, its registers still saved on it. */
.macro back_to_caller_stack saved_esp, saved_ss
        movw    %cs:\saved_ss, %ss
        movl    %cs:\saved_esp, %esp
.endm

/* Restores the registers that enter_own_segment saved. */
.macro restore_caller
        popw    %gs
        popw    %fs
        popw    %es
        popw    %ds
        popal
.endm

#endif
