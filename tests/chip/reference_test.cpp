// The core against the YM3812: each reference stream's writes played at
// their samples must give the chip's samples exactly, every one of them.
#include <gtest/gtest.h>

#include <string>

#include "tests/chip/reference_stream.h"
#include "tests/support/case_name.h"

namespace {

class ReferenceStreamTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ReferenceStreamTest, IdenticalSampleForSample) {
  const chip_test::ReferenceStream ref = chip_test::read_reference(CHIP_REFERENCE_DIR, GetParam());
  ASSERT_EQ(ref.error, "");
  ASSERT_FALSE(ref.samples.empty());
  const std::vector<int16_t> got = chip_test::play_writes(ref.writes, ref.samples.size());
  size_t first = 0;
  while (first < got.size() && got[first] == ref.samples[first]) ++first;
  size_t differing = 0;
  for (size_t i = first; i < got.size(); ++i) differing += got[i] != ref.samples[i];
  EXPECT_EQ(first, got.size()) << ref.name << ": first differing sample " << first << " of "
                               << got.size() << ", expected " << ref.samples[first] << ", got "
                               << got[first] << " (" << differing << " samples differ)";
}

INSTANTIATE_TEST_SUITE_P(Streams, ReferenceStreamTest,
                         ::testing::Values("attack", "decay", "sustain", "release", "egtype", "ksr",
                                           "ksl", "level", "wave_car", "wave_fm", "feedback",
                                           "connection", "am_vib", "multiple", "pitch",
                                           "rhythm_each", "song_melodic_1", "song_melodic_2",
                                           "song_melodic_3", "song_rhythm_1", "song_rhythm_2",
                                           "song_rhythm_3", "registers_1", "registers_2",
                                           "registers_3"),
                         test_support::CaseName());

}  // namespace
