// How long one pass of a song lasts, worked out from the song image alone
// in a single walk over its event stream by the song reader, so with the
// player's end and tick rules (song_reader.h) and the budget of a timer
// call (call_budget.h), without playing it.
#ifndef SONGDATA_SONG_LENGTH_H
#define SONGDATA_SONG_LENGTH_H

#include <cstddef>
#include <cstdint>

struct SongLength {
  // Sequencer tick (1 = the first tick after the song starts) at which the
  // end event is read, or at which reading stalls on an unknown code.
  uint64_t end_tick = 1;
  // True when the stream reaches the end event (or runs off the image);
  // false when it stalls on an unknown event code and so never restarts.
  bool reaches_end = true;
  // Ticks from the first tick of one pass to the first tick of the next:
  // end_tick - 1 plus the loop gap (a negative gap counts as 1 tick, a gap
  // of 0 as none). For a stream that stalls, the same count marks where a
  // rendering of it ends, with the gap for the notes to ring out.
  uint64_t pass_ticks = 0;
  // Timer calls a pass takes beyond its ticks: one for each call by which
  // a tick holds more events than one call performs (call_budget.h).
  uint64_t held_calls = 0;
};

SongLength song_length(const uint8_t* song, size_t size, int16_t gap);

// Timer interrupts (INT 1Ch calls) per pass for a tempo divisor: a divisor
// of 0 or less makes every call a tick; the held calls come on top.
uint64_t pass_interrupts(const SongLength& length, int16_t divisor);

#endif
