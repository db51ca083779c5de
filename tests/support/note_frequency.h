// The equal temperament that the song's note numbers follow, for the tests
// that check what a note sounds like: note 69 is the A of 440 Hz and each
// number up is a semitone higher.
#ifndef TESTS_SUPPORT_NOTE_FREQUENCY_H
#define TESTS_SUPPORT_NOTE_FREQUENCY_H

#include <cmath>

namespace test_support {

inline constexpr int A440_NOTE = 69;
inline constexpr double A440_HZ = 440.0;

// The frequency in Hz of note number `note`.
inline double note_frequency(int note) {
  return A440_HZ * std::pow(2.0, (note - A440_NOTE) / 12.0);
}

}  // namespace test_support

#endif
