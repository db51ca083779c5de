// Builds song file images in tests, from events written out in the test
// itself: header, instrument records, then the event stream.
#ifndef TESTS_PLAYER_SONG_IMAGE_H
#define TESTS_PLAYER_SONG_IMAGE_H

#include <cstdint>
#include <cstring>
#include <vector>

#include "song_format.h"

using Bytes = std::vector<uint8_t>;

inline Bytes ev_note(int voice, int note, int duration) {
  return {EV_NOTE, uint8_t(voice), uint8_t(note), uint8_t(duration), uint8_t(duration >> 8)};
}
inline Bytes ev_instrument(int voice, int index) {
  return {EV_INSTRUMENT, uint8_t(voice), uint8_t(index)};
}
inline Bytes ev_wait(int ticks) { return {EV_WAIT, uint8_t(ticks), uint8_t(ticks >> 8)}; }
inline Bytes ev_end() { return {EV_END}; }

// A record whose bytes are `seed`, seed + 1, ... so records tell apart.
inline InstrumentRecord numbered_record(uint8_t seed) {
  InstrumentRecord r;
  uint8_t* b = reinterpret_cast<uint8_t*>(&r);
  for (int i = 0; i < INSTRUMENT_RECORD_SIZE; ++i) b[i] = uint8_t(seed + i);
  return r;
}

inline Bytes song_image(uint8_t rhythm, const std::vector<InstrumentRecord>& instruments,
                        const std::vector<Bytes>& events) {
  Bytes image{rhythm, uint8_t(instruments.size())};
  for (const InstrumentRecord& r : instruments) {
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&r);
    image.insert(image.end(), b, b + INSTRUMENT_RECORD_SIZE);
  }
  for (const Bytes& e : events) image.insert(image.end(), e.begin(), e.end());
  return image;
}

inline Bytes cut(Bytes b, size_t drop) {
  b.resize(b.size() - drop);
  return b;
}

#endif
