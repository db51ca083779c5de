/* dos_song_entry: the far entry in the resident control block, by which a
 * later run of the program hands the resident copy a new song.
 *
 * The later run calls it far, with interrupts disabled and CX = the length
 * of the song it has just copied into the buffer. Like the timer entry, it
 * runs the compiled receiver in the program's own segment (entry_frame.inc),
 * on the stack that start-up used (its top in dos_song_entry_stack):
 * once the program stays resident, the memory below main's frame is kept
 * and nothing else uses it. The timer entry has a stack of its own, so an
 * interrupt that the receiver lets in (it enables interrupts between
 * stopping one song and starting the next) leaves this one alone.
 */
#include "platform/dos/entry_frame.inc"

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
        .globl  dos_song_entry_stack
dos_song_entry_stack:
        .long   0

        .text
        .globl  dos_song_entry
dos_song_entry:
        enter_own_segment entry_saved_esp, entry_saved_ss, %cs:dos_song_entry_stack

        movl    dos_song_receiver, %eax
        testl   %eax, %eax
        jz      1f
        movzwl  %cx, %ecx
        pushl   %ecx
        calll   *%eax
1:
        back_to_caller_stack entry_saved_esp, entry_saved_ss
        restore_caller
        lretw
