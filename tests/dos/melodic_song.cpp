// Note tables turned into song images, the waits worked out from the ticks.
#include "tests/dos/melodic_song.h"

#include <cstddef>

#include "songdata/song_writer.h"

// Builds one flat event list, spacing notes by wait events alone; a note's duration never advances
// `now`.
std::vector<uint8_t> melodic_song(const std::vector<InstrumentRecord>& instruments,
                                  const std::vector<uint8_t>& voice_instrument,
                                  const std::vector<SongNote>& notes) {
  std::vector<std::vector<uint8_t>> events;
  for (size_t v = 0; v < voice_instrument.size(); ++v) {
    events.push_back(ev_instrument(static_cast<uint8_t>(v), voice_instrument[v]));
  }
  int now = 0;
  for (const SongNote& n : notes) {
    // Ticks 2, 2, 4 give waits of 2, none and 2; a note out of order gets no wait.
    if (n.tick > now) {
      events.push_back(ev_wait(static_cast<uint16_t>(n.tick - now)));
      now = n.tick;
    }
    events.push_back(ev_note(n.voice, n.note, n.duration));
  }
  // The end event directly follows the last note, with no wait for its duration.
  events.push_back(ev_end());
  return song_image(0, instruments, events);
}
