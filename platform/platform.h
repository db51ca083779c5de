// The one seam between the player's modules (FM driver, sequencer, timer
// hook, start-up) and the machine. Those modules are one source for the
// host and for the freestanding 16-bit DOS build; whatever touches ports,
// interrupts, vectors, files, the console or memory goes through here.
// platform/host/ implements it over a simulated PC, platform/dos/ over
// DOS, the BIOS and the processor.
//
// Only fixed-width integers cross this seam: no exceptions, no standard
// library, nothing that a 16-bit freestanding build lacks.
#ifndef PLATFORM_PLATFORM_H
#define PLATFORM_PLATFORM_H

#include <stdint.h>

#include "platform/platform_memory.h"

// The OPL2's ports: register address (write) and status (read) at the
// first, register data at the second.
enum : uint16_t {
  OPL_ADDRESS_PORT = 0x388,
  OPL_DATA_PORT = 0x389,
};

// A real-mode far address as an interrupt vector holds it: the offset word
// first, the segment word after it (the layout a far call through memory
// expects, so the two must stay adjacent and in this order).
struct FarVector {
  uint16_t offset;
  uint16_t segment;

  bool operator==(const FarVector&) const = default;
};

// I/O ports: one byte out, one byte in.
void platform_port_out(uint16_t port, uint8_t value);
uint8_t platform_port_in(uint16_t port);

// The processor's interrupt flag (cli / sti).
void platform_disable_interrupts();
void platform_enable_interrupts();

// clock(): BIOS timer ticks since the program started (about 18.2 a
// second at the standard rate), as a signed 32-bit count.
int32_t platform_clock();

// Interrupt vectors (INT 21h functions 35h and 25h).
FarVector platform_get_vector(uint8_t interrupt);
void platform_set_vector(uint8_t interrupt, FarVector handler);

// The timer interrupt entry `timer_isr` and what it calls. The entry saves
// and restores the interrupted code's state around a call of the handler
// registered here; when the handler returns nonzero, the entry then calls
// the interrupt handler at `*chain` as an interrupt would (flags, far
// call). Until a handler is registered the entry only returns.
typedef uint16_t (*TimerHandler)();
void platform_set_timer_handler(TimerHandler handler, const FarVector* chain);
// The far address of `timer_isr`, for the interrupt vector.
FarVector platform_timer_isr_vector();

// A copy of the program that stays resident, and a later run of the same
// program that brings it a new song. The resident side offers its song
// buffer of `capacity` bytes and the function to call once a later run has
// put a song of `size` bytes there; it is called with interrupts disabled.
typedef void (*SongReceiver)(uint16_t size);
void platform_offer_song_buffer(uint8_t* buffer, uint16_t capacity, SongReceiver receiver);
// The later run: when the handler of `interrupt` belongs to a resident copy
// that offered a song buffer (DOS: the handler's segment holds the copy's
// control block), and the song fits that buffer, copies the song there
// and calls the copy's receiver, both with interrupts disabled, then
// enables them and returns 1. Otherwise returns 0, having changed nothing.
uint16_t platform_pass_song(uint8_t interrupt, const uint8_t* song, uint16_t size);

// Files, read only, binary. A handle is 0 or more; -1 means failure.
int16_t platform_file_open(const char* path);
// Length of the open file in bytes (a seek to its end and back), at the
// full width of a file offset; -1 if it cannot be found.
int32_t platform_file_length(int16_t handle);
// Reads up to `count` bytes; returns how many were read.
uint16_t platform_file_read(int16_t handle, void* buffer, uint16_t count);
void platform_file_close(int16_t handle);

// The one heap, PLATFORM_HEAP_SIZE bytes: returns null when `size` bytes
// are not free.
void* platform_alloc(uint16_t size);

// Text to standard output, zero-terminated.
void platform_print(const char* text);

// Ends the program with `status`.
[[noreturn]] void platform_exit(uint8_t status);

// Terminates and stays resident with exit code `status`, keeping the
// program's memory from its start up to the stack position at which the
// program's main function was entered (DOS: INT 21h function 31h).
[[noreturn]] void platform_stay_resident(uint8_t status);

#endif
