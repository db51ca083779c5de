// The resident start-up of scrplay: load "canon2.scr" whole into one heap
// buffer, hook the timer at the standard rate, start the song looping, and
// stay resident. The platform's real entry (main on the host, the assembly
// start-up on DOS, which first records the stack pointer) calls
// scrplay_main.
#ifndef PLAYER_STARTUP_H
#define PLAYER_STARTUP_H

#include <stdint.h>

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
  SCRPLAY_LOAD_FAILED_STATUS = 255,
};
// Reads the file at `path` whole into one new heap buffer and returns it,
// with its length in *size (path, size, in this order); null, *size
// untouched, when the file cannot be opened, is empty, is 65,536 bytes or
// longer, does not fit in the heap, or cannot be read in full.
const uint8_t* song_load(const char* path, uint16_t* size);

extern "C" {
// Load, hook, start, stay resident. On a load failure it prints
// "Couldn't load song.\n" and exits with status 255, having hooked nothing
// and left the chip alone.
void scrplay_main();
}

#endif
