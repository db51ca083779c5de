// The playback tests' song, built from tables.
#include "tests/dos/test_song.h"

#include "songdata/song_writer.h"

namespace {

// Near-pure sines with a quick release, at full level and 18 dB down.
InstrumentRecord sine(uint8_t carrier_level) { return sine_instrument(carrier_level, 15); }

// tick, voice, note, duration: gaps of one tick or more between notes.
// The melody begins after the drone, once the chip is already sounding.
const std::vector<SongNote> melody = {
    {2, 0, 69, 2},   // A 440
    {5, 0, 57, 1},   // A 220
    {7, 0, 76, 3},   // E 659
    {11, 0, 64, 2},  // E 330
    {14, 0, 72, 1},  // C 523
};

// Note 19, 24.5 Hz, 24 steps of 0.75 dB below the melody; duration 0
// holds it for ever.
const SongNote drone = {0, 1, 19, 0};

}  // namespace

const std::vector<SongNote>& test_melody() { return melody; }

std::vector<uint8_t> test_song() { return song_over_drone(melody); }

std::vector<uint8_t> song_over_drone(const std::vector<SongNote>& tune) {
  std::vector<SongNote> notes = {drone};
  notes.insert(notes.end(), tune.begin(), tune.end());
  return melodic_song({sine(0), sine(24)}, {0, 1}, notes);
}

std::vector<int> melody_onset_ticks(int loops) {
  std::vector<int> ticks;
  // EV_END comes right after the last note, at its tick.
  int loop_length = melody.back().tick + loop_gap_ticks;
  for (int loop = 0; loop < loops; ++loop) {
    for (const SongNote& n : melody) ticks.push_back(loop * loop_length + n.tick);
  }
  return ticks;
}
