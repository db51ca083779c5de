/* dos_song_entry: the far entry in the resident control block, by which a
 * later run of the program hands the resident copy a new song.
 *
 * The later run calls it far, with interrupts disabled and CX = the length
 * of the song it has just copied into the buffer. Like the timer entry, it
 * saves the caller's registers on the caller's stack and runs the compiled
 * receiver in the program's own segment (SS = DS = ES), on the stack that
 * start-up used: once the program stays resident, the memory below
 * main's frame is kept and nothing else uses it. The timer entry has a
 * stack of its own, so an interrupt that the receiver lets in (it enables
 * interrupts between stopping one song and starting the next) leaves this
 * one alone.
 */
        .code16

        .bss
entry_saved_esp:
        .skip   4
entry_saved_ss:
        .skip   2

        .data
        .balign 4
        .globl  dos_song_receiver
dos_song_receiver:
        .long   0

        .text
        .globl  dos_song_entry
dos_song_entry:
        pushal
        pushw   %ds
        pushw   %es
        pushw   %fs
        pushw   %gs

        movl    %esp, %cs:entry_saved_esp
        movw    %ss, %cs:entry_saved_ss
        movw    %cs, %ax
        movw    %ax, %ss
        /* The paragraph at or below main's entry: the top of what stays. */
        movzwl  %cs:dos_main_entry_sp, %esp
        andl    $0xFFF0, %esp
        movw    %ax, %ds
        movw    %ax, %es
        cld

        movl    dos_song_receiver, %eax
        testl   %eax, %eax
        jz      1f
        movzwl  %cx, %ecx
        pushl   %ecx
        calll   *%eax
1:
        movw    %cs:entry_saved_ss, %ss
        movl    %cs:entry_saved_esp, %esp
        popw    %gs
        popw    %fs
        popw    %es
        popw    %ds
        popal
        lretw
