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
 * Interrupted stack while the handler runs: ip, cs and flags pushed by
 * INT at sp+40, above the frame of entry_frame.inc.
 */
#include "platform/dos/entry_frame.inc"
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
        enter_own_segment isr_saved_esp, isr_saved_ss, $isr_stack_top

        xorw    %ax, %ax
        movl    timer_entry_handler, %ecx
        testl   %ecx, %ecx
        jz      2f
        calll   *%ecx
2:
        back_to_caller_stack isr_saved_esp, isr_saved_ss

        testw   %ax, %ax
        jz      1f
        movl    %cs:timer_entry_chain, %ebx
        pushfw
        lcallw  *%cs:(%bx)
1:
        restore_caller
        iretw
