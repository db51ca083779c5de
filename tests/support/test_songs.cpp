// The audio tests' instrument and melody.
#include "tests/support/test_songs.h"

namespace audio_test {

// Supplies one instrument record and a two-voice song image built around it.
InstrumentRecord sine_instrument() { return ::sine_instrument(0, 12); }

// Voice 1's first note lasts 8 ticks, spanning both waits of 4 under voice 0's two notes.
Bytes melody() {
  return song_image(
      0, {sine_instrument()},
      {ev_instrument(0, 0), ev_instrument(1, 0), ev_note(0, 60, 3), ev_note(1, 64, 8), ev_wait(4),
       ev_note(0, 62, 3), ev_wait(4), ev_note(0, 67, 2), ev_note(1, 71, 5), ev_wait(6), ev_end()});
}

}  // namespace audio_test
