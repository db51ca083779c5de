// Song images for the player tests, and for the tool and fuzz seed tests
// that share this folder's vocabulary: the events and images come from
// song_writer.h; here are what only tests need on top of it.
#ifndef TESTS_PLAYER_SONG_IMAGE_H
#define TESTS_PLAYER_SONG_IMAGE_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "songdata/song_writer.h"

using Bytes = std::vector<uint8_t>;

// A record whose bytes are `seed`, seed + 1, ... so records tell apart.
inline InstrumentRecord numbered_record(uint8_t seed) {
  InstrumentRecord r;
  uint8_t* b = reinterpret_cast<uint8_t*>(&r);
  for (int i = 0; i < INSTRUMENT_RECORD_SIZE; ++i) b[i] = uint8_t(seed + i);
  return r;
}

// The image without its last `drop` bytes, for files cut short.
inline Bytes cut(Bytes b, size_t drop) {
  b.resize(b.size() - drop);
  return b;
}

#endif
