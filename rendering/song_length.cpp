// One walk over a song's event stream that gives the length of a pass.
#include "song_length.h"

#include "song_format.h"

namespace audio {

namespace {

// Size of an event by its code; 0 for a code the sequencer does not know.
uint16_t event_size(uint8_t code) {
  switch (code) {
    case EV_NOTE: return EV_NOTE_SIZE;
    case EV_INSTRUMENT: return EV_INSTRUMENT_SIZE;
    case EV_WAIT: return EV_WAIT_SIZE;
    case EV_END: return EV_END_SIZE;
    default: return 0;
  }
}

}  // namespace

SongLength song_length(const uint8_t* song, size_t size, int16_t gap) {
  SongLength length;
  uint64_t tick = 1;
  // An image too short for its own instrument table is an empty song.
  size_t pos = size;
  if (size >= SONG_INSTRUMENTS) {
    const size_t stream = SONG_INSTRUMENTS + size_t{INSTRUMENT_RECORD_SIZE} * song[SONG_INSTRUMENT_COUNT];
    if (stream <= size) pos = stream;
  }
  // Running off the image, or an event cut off by its end, counts as the
  // end event.
  while (pos < size && song[pos] != EV_END) {
    const uint16_t step = event_size(song[pos]);
    if (step == 0) {
      length.reaches_end = false;  // the stream stops on the unknown code
      break;
    }
    if (size - pos < step) break;
    if (song[pos] == EV_WAIT) {
      const auto wait = static_cast<int16_t>(song[pos + 1] | (song[pos + 2] << 8));
      if (wait != 0) tick += wait > 0 ? static_cast<uint64_t>(wait) : 1;
    }
    pos += step;
  }
  length.end_tick = tick;
  const uint64_t gap_ticks = gap > 0 ? static_cast<uint64_t>(gap) : (gap < 0 ? 1 : 0);
  length.pass_ticks = tick - 1 + gap_ticks;
  return length;
}

uint64_t pass_interrupts(const SongLength& length, int16_t divisor) {
  return length.pass_ticks * static_cast<uint64_t>(divisor > 0 ? divisor : 1);
}

}  // namespace audio
