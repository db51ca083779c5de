// The one conversion of song time that rounds.
#include "songtime/song_time.h"

#include <cmath>

namespace songtime {

SongPass scrplay_pass(const uint8_t* song, size_t size) {
  const SongLength length = song_length(song, size, SCRPLAY_LOOP_GAP);
  return SongPass{length, pass_interrupts(length, SCRPLAY_TEMPO_DIVISOR)};
}

uint64_t cycles_of_seconds(double seconds) {
  return uint64_t(std::llround(seconds * double(BUS_HZ)));
}

}  // namespace songtime
