// Song file images built from a table of notes, for the DOSBox tests.
#ifndef TESTS_DOS_MELODIC_SONG_H
#define TESTS_DOS_MELODIC_SONG_H

#include <cstdint>
#include <vector>

#include "songdata/song_format.h"

struct SongNote {
  int tick;  // when the note starts
  uint8_t voice;
  uint8_t note;       // pitch_table index
  uint16_t duration;  // ticks until key-off; 0 holds for ever
};

// A melodic song: the instrument table, each voice given instrument
// `voice_instrument[v]` at tick 0, then the notes (in tick order) with the
// waits between them, then EV_END.
std::vector<uint8_t> melodic_song(const std::vector<InstrumentRecord>& instruments,
                                  const std::vector<uint8_t>& voice_instrument,
                                  const std::vector<SongNote>& notes);

#endif
