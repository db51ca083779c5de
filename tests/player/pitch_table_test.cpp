// The pitch table against its rule, its sample entries and the tuning it
// stands for.
#include <gtest/gtest.h>

#include <cmath>

#include "player/sequencer.h"
#include "tests/support/note_frequency.h"

namespace {

TEST(PitchTable, FollowsTheBlockAndFNumberRule) {
  const uint16_t f[12] = {516, 547, 580, 614, 651, 689, 730, 774, 820, 869, 920, 975};
  for (int n = 0; n < SONG_NOTES; ++n) {
    // Notes below 19 hold 0. Note 69 lies 50 steps above 19: the remainder 2 picks 580 and the
    // quotient 4 adds 4096, which makes 4676, or 0x1244.
    const uint16_t expected = n < 19 ? 0 : f[(n - 19) % 12] + 1024 * ((n - 19) / 12);
    EXPECT_EQ(pitch_table[n], expected) << "note " << n;
  }
}

TEST(PitchTable, SampleEntries) {
  const std::pair<int, uint16_t> samples[] = {
      {19, 0x0204}, {30, 0x03CF}, {31, 0x0604}, {69, 0x1244}, {107, 0x1E8B}};
  for (const auto& [note, word] : samples) EXPECT_EQ(pitch_table[note], word) << note;
}

TEST(PitchTable, FNumbersAreEqualTemperedFromA440AtTheChipRate) {
  // Notes 19 to 30 are block 0, where the word is the bare F-number. The floor matters: note 19
  // comes to about 516.7 and is stored as 516.
  for (int n = 19; n < 31; ++n) {
    const double hz = test_support::note_frequency(n);
    EXPECT_EQ(pitch_table[n], static_cast<uint16_t>(std::floor(hz * 1048576.0 / 49716.0))) << n;
  }
}

}  // namespace
