// The one conversion of song time that rounds.
#include "songtime/song_time.h"

#include <cmath>

namespace songtime {

uint64_t cycles_of_seconds(double seconds) {
  return uint64_t(std::llround(seconds * double(BUS_HZ)));
}

}  // namespace songtime
