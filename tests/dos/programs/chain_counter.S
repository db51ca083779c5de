/* The INT 1Ch counter of CHAINCNT: counts the call, then jumps on to the
 * handler that was there before it. */
        .code16
        .data
        .balign 4
        .globl  chain_counter_block
chain_counter_block:
        .long   0x434E4843
chain_counter_count:
        .long   0
        .globl  chain_counter_next
chain_counter_next:
        .word   0, 0

        .text
        .globl  chain_counter_isr
chain_counter_isr:
        incl    %cs:chain_counter_count
        ljmpw   *%cs:chain_counter_next
