// The tick loop: walks the voice tracks in parallel, one tick at a time,
// and writes the song's event stream (everything but EV_END).
#ifndef CONVERTER_EVENT_STREAM_H
#define CONVERTER_EVENT_STREAM_H

#include <stdint.h>

#include "songdata/song_format.h"

struct ConversionState;

enum : uint16_t { EVENT_BLOCK_SIZE = 2048 };

// What the tick loop keeps from one tick to the next.
struct TickLoop {
  uint16_t pending_wait;             // ticks since the last event
  int16_t ticks_left[SONG_VOICES];   // of the voice's current note
  int16_t notes_left[SONG_VOICES];   // records of the voice's list not yet taken
  int32_t change_tick[SONG_VOICES];  // tick of the voice's next instrument event
  uint8_t block[EVENT_BLOCK_SIZE];   // events not yet handed to the song file
  uint16_t block_fill;
};

// Writes one EV_WAIT carrying count unless count is 0. False when the
// write failed.
bool write_wait(ConversionState* state, uint16_t count);

// Writes the events of voices 0-10 (rhythm flag 1) or 0-8 (flag 0),
// using up the state's voice tracks. Returns 0, or the failure message.
const char* write_event_stream(ConversionState* state, uint8_t rhythm_flag);

#endif
