// One walk over a song's event stream that gives the length of a pass.
#include "song_length.h"

#include "song_format.h"

namespace audio {

SongLength song_length(const uint8_t* song, size_t size, int16_t gap) {
  SongLength length;
  uint64_t tick = 1;
  size_t pos = size;
  if (size >= SONG_INSTRUMENTS) {
    const size_t stream = SONG_INSTRUMENTS + size_t{INSTRUMENT_RECORD_SIZE} * song[SONG_INSTRUMENT_COUNT];
    if (stream <= size) pos = stream;
  }
  for (;;) {
    if (pos >= size) break;  // ran off the image: taken as the end event
    const uint8_t code = song[pos];
    if (code == EV_END) break;
    uint16_t step = 0;
    switch (code) {
      case EV_NOTE: step = EV_NOTE_SIZE; break;
      case EV_INSTRUMENT: step = EV_INSTRUMENT_SIZE; break;
      case EV_WAIT: step = EV_WAIT_SIZE; break;
      default:
        length.reaches_end = false;
        break;
    }
    if (!length.reaches_end) break;
    if (size - pos < step) break;  // operands cut off: taken as the end event
    if (code == EV_WAIT) {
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
