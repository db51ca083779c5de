/* timer_isr: the INT 1Ch entry of the timer hook.
 *
 * The compiled code addresses stack data through DS, so it can run only on
 * a stack inside the program's own segment: the entry saves the
 * interrupted code's registers on the interrupted stack, switches to a
 * stack of its own in the program's data (resident with it), loads the
 * program's segment into DS and ES, clears the direction flag and calls
 * the handler registered in timer_entry_handler. Back on the interrupted
 * stack it calls the previous INT 1Ch handler as an interrupt would
 * (flags, then a far call through the vector that timer_entry_chain
 * points to: offset word, then segment word) when the handler returns
 * non-zero, restores the registers and returns with iret. Before a
 * handler is registered it only restores and returns.
 *
 * Interrupts stay disabled, as INT left them; the previous handler runs on
 * the interrupted stack, as it would have without this hook, and may
 * enable them: nothing here is in use by then.
 *
 * Interrupted stack while the handler runs:
 *   sp+40  ip, cs, flags                               pushed by INT
 *   sp+8   edi esi ebp esp ebx edx ecx eax             pushal, eax highest
 *   sp+0   gs fs es ds                                 ds highest
 */
#include "platform/platform_memory.h"

        .code16

        .bss
        .balign 4
isr_stack:
        .skip   PLATFORM_STACK_SIZE
isr_stack_top:
isr_saved_esp:
        .skip   4
isr_saved_ss:
        .skip   2

        .text
        .globl  timer_isr
timer_isr:
        pushal
        pushw   %ds
        pushw   %es
        pushw   %fs
        pushw   %gs

        movl    %esp, %cs:isr_saved_esp
        movw    %ss, %cs:isr_saved_ss
        movw    %cs, %ax
        /* A move to SS holds off interrupts until after the next
           instruction: the stack switch cannot be split. */
        movw    %ax, %ss
        movl    $isr_stack_top, %esp
        movw    %ax, %ds
        movw    %ax, %es
        cld

        xorw    %ax, %ax
        movl    timer_entry_handler, %ecx
        testl   %ecx, %ecx
        jz      2f
        calll   *%ecx
2:
        movw    %cs:isr_saved_ss, %ss
        movl    %cs:isr_saved_esp, %esp

        testw   %ax, %ax
        jz      1f
        movl    %cs:timer_entry_chain, %ebx
        pushfw
        lcallw  *%cs:(%bx)
1:
        popw    %gs
        popw    %fs
        popw    %es
        popw    %ds
        popal
        iretw
