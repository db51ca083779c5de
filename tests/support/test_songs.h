// The audio tests' instrument, and the shared temporary folders and file
// helpers under the names the audio tests use; the tests build their song
// images with song_writer.h.
#ifndef TESTS_AUDIO_TEST_SONGS_H
#define TESTS_AUDIO_TEST_SONGS_H

#include <cstdint>
#include <string>
#include <vector>

#include "songdata/song_writer.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace audio_test {

using Bytes = std::vector<uint8_t>;

// A sustained, nearly pure sine: the modulator fully attenuated, the
// carrier at multiple 1, full level, instant attack, no decay, and a fast
// release so that notes end cleanly.
InstrumentRecord sine_instrument();

// A short looping melody on two voices of that instrument: its end event
// is read 4 + 4 + 6 = 14 ticks after its first events, then comes the loop
// gap of 30, so one pass lasts MELODY_PASS_TICKS.
Bytes melody();
inline constexpr uint64_t MELODY_PASS_TICKS = 14 + 30;

using test_support::read_bytes;
using test_support::TempDir;
using test_support::write_bytes;

}  // namespace audio_test

#endif
