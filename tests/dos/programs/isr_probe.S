/* The two assembly parts of ISRTEST.
 *
 * probe_foreground(ticks): loads every general and segment register with a
 * pattern, sets the direction flag and spins until the BIOS tick count has
 * moved on by `ticks`, checking all of them on every round while timer
 * interrupts come and go. Returns 0 if they always held, else 1.
 *
 * probe_chain_target: stands for the previous INT 1Ch handler; counts the
 * calls that reach it and returns as an interrupt handler does.
 */
        .code16

        .data
        .balign 4
        .globl  probe_chained
probe_chained:
        .long   0
probe_target:
        .long   0
probe_esp:
        .long   0
probe_word:
        .word   0

        .text
        .globl  probe_chain_target
probe_chain_target:
        incl    %cs:probe_chained
        iretw

        .globl  probe_foreground
probe_foreground:
        pushl   %ebp
        pushl   %ebx
        pushl   %esi
        pushl   %edi
        pushw   %ds
        pushw   %es
        pushw   %fs
        pushw   %gs
        /* 4 return, 16 for the four long pushes, 8 for the segments */
        movl    28(%esp), %eax
        movw    $0x40, %bx
        movw    %bx, %es
        addl    %es:0x6c, %eax
        movl    %eax, %cs:probe_target
        movl    %esp, %cs:probe_esp

        movw    $0x5A5A, %bx
        movw    %bx, %ds
        movw    $0x1234, %bx
        movw    %bx, %fs
        movw    $0x4321, %bx
        movw    %bx, %gs
        movl    $0x11223344, %ebx
        movl    $0x55667788, %ecx
        movl    $0x99AABBCC, %edx
        movl    $0xDDEEFF01, %esi
        movl    $0x23456789, %edi
        movl    $0x3456789A, %ebp
        std
1:
        cmpl    $0x11223344, %ebx
        jne     2f
        cmpl    $0x55667788, %ecx
        jne     2f
        cmpl    $0x99AABBCC, %edx
        jne     2f
        cmpl    $0xDDEEFF01, %esi
        jne     2f
        cmpl    $0x23456789, %edi
        jne     2f
        cmpl    $0x3456789A, %ebp
        jne     2f
        cmpl    %cs:probe_target, %eax
        jne     2f
        cmpl    %cs:probe_esp, %esp
        jne     2f
        movw    %ds, %cs:probe_word
        cmpw    $0x5A5A, %cs:probe_word
        jne     2f
        movw    %es, %cs:probe_word
        cmpw    $0x40, %cs:probe_word
        jne     2f
        movw    %fs, %cs:probe_word
        cmpw    $0x1234, %cs:probe_word
        jne     2f
        movw    %gs, %cs:probe_word
        cmpw    $0x4321, %cs:probe_word
        jne     2f
        pushfw
        popw    %cs:probe_word
        testw   $0x400, %cs:probe_word
        jz      2f
        cmpl    %es:0x6c, %eax
        ja      1b
        xorl    %eax, %eax
        jmp     3f
2:
        movl    $1, %eax
3:
        cld
        popw    %gs
        popw    %fs
        popw    %es
        popw    %ds
        popl    %edi
        popl    %esi
        popl    %ebx
        popl    %ebp
        retl
