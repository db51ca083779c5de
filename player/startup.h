// The resident start-up of scrplay: load "canon2.scr" whole into one heap
// buffer, hook the timer at the standard rate, start the song looping, and
// stay resident. The platform's real entry (main on the host, the assembly
// start-up on DOS, which first records the stack pointer) calls
// scrplay_main.
//
// Run again while a copy stays resident, it changes the song instead: once
// its own song has loaded, it hands it to that copy, which restarts with
// it in its own buffer, and ends without keeping any memory. The resident
// copy is found through its INT 1Ch hook; when another program has hooked
// INT 1Ch since, it is not found, and the new run installs itself as the
// first one did.
#ifndef PLAYER_STARTUP_H
#define PLAYER_STARTUP_H

#include <stdint.h>

#include "platform/platform_memory.h"

// The fixed values of scrplay.
#define SCRPLAY_SONG_FILE "canon2.scr"
#define SCRPLAY_LOAD_FAILED_TEXT "Couldn't load song.\n"
enum : int16_t {
  SCRPLAY_TIMER_SPEED = 1,
  SCRPLAY_TEMPO_DIVISOR = 3,
  SCRPLAY_LOOP_GAP = 30,
};
enum : uint8_t {
  SCRPLAY_RESIDENT_STATUS = 0,
  SCRPLAY_SONG_CHANGED_STATUS = 0,
  SCRPLAY_LOAD_FAILED_STATUS = 255,
};
// The player's load rule: a song of `size` bytes loads when it is not
// empty and fits the one heap buffer (1 to PLATFORM_HEAP_SIZE bytes).
// Every program that says whether the player would load a file asks this;
// it is inline so that asking it links none of the loading itself.
inline bool song_size_loads(uint32_t size) { return size >= 1 && size <= PLATFORM_HEAP_SIZE; }

// Reads the file at `path` whole into one new heap buffer and returns it,
// with its length in *size (path, size, in this order); null, *size
// untouched, when the file cannot be opened, its size does not load
// (song_size_loads), or it cannot be read in full.
uint8_t* song_load(const char* path, uint16_t* size);

extern "C" {
// Load, hook, start, stay resident; or load and hand the song to the
// resident copy. On a load failure it prints "Couldn't load song.\n" and
// exits with status 255, having hooked nothing, left the chip alone and
// told a resident copy nothing.
void scrplay_main();
}

#endif
