// Muting voices and metering them: a muted voice is left out of the sum
// and nothing else changes; the voices' shares add up to the whole sum;
// the meters give each voice's largest share.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "tests/chip/chip_harness.h"

namespace {

using chip::Chip;
using chip_test::OperatorRegs;

constexpr size_t SAMPLES = 6000;
constexpr uint16_t ALL_VOICES = (1u << Chip::VOICES) - 1;

// Every channel sounding at its own pitch, quiet enough that the sum is
// never clamped; in rhythm mode channels 6-8 as the five drums, all keyed.
void program(Chip& chip, bool rhythm) {
  chip_test::enable_waves(chip);
  for (unsigned ch = 0; ch < 9; ++ch) {
    OperatorRegs m = chip_test::steady_operator(1 + ch % 3);
    OperatorRegs c = chip_test::steady_operator();
    m.level = 0x20;
    c.level = 0x0C;
    c.wave = ch % 4;
    chip_test::program_channel(chip, ch, m, c, ch % 2 ? 0x0E : 0x01);
    chip_test::key_on(chip, ch, 0x150 + 29 * ch, 3 + ch % 3);
  }
  if (rhythm) chip.write_register(0xBD, 0x3F);
}

std::vector<int16_t> render(bool rhythm, uint16_t muted, bool meters = false,
                            size_t samples = SAMPLES) {
  Chip chip;
  chip.set_muted_voices(muted);
  chip.set_voice_meters(meters);
  program(chip, rhythm);
  return chip_test::render(chip, samples);
}

unsigned voices_of(bool rhythm) { return rhythm ? Chip::VOICES : 9; }

class VoicesTest : public ::testing::TestWithParam<bool> {};

TEST_P(VoicesTest, SolosAddUpToTheWholeSum) {
  const bool rhythm = GetParam();
  const std::vector<int16_t> whole = render(rhythm, 0);
  std::vector<int32_t> sum(SAMPLES, 0);
  for (unsigned v = 0; v < voices_of(rhythm); ++v) {
    const std::vector<int16_t> solo = render(rhythm, ALL_VOICES & ~(1u << v));
    EXPECT_NE(*std::max_element(solo.begin(), solo.end()), 0) << "voice " << v << " is silent";
    for (size_t i = 0; i < SAMPLES; ++i) sum[i] += solo[i];
  }
  for (size_t i = 0; i < SAMPLES; ++i) ASSERT_EQ(sum[i], whole[i]) << "sample " << i;
}

TEST_P(VoicesTest, MutingNothingWithMetersOnChangesNoSample) {
  const bool rhythm = GetParam();
  EXPECT_EQ(render(rhythm, 0, true), render(rhythm, 0));
}

TEST_P(VoicesTest, MetersGiveEachVoicesLargestShare) {
  const bool rhythm = GetParam();
  Chip chip;
  chip.set_voice_meters(true);
  program(chip, rhythm);
  chip_test::render(chip, SAMPLES);
  uint16_t peaks[Chip::VOICES];
  chip.take_voice_peaks(peaks);
  for (unsigned v = 0; v < voices_of(rhythm); ++v) {
    // Voices 6 and 7 reach the sum a sample late: their share of the last
    // sample metered is in the sample after it.
    const bool late = v == 6 || v == 7;
    const std::vector<int16_t> solo = render(rhythm, ALL_VOICES & ~(1u << v), false, SAMPLES + 1);
    int peak = 0;
    for (size_t i = late ? 1 : 0; i < SAMPLES + (late ? 1 : 0); ++i) {
      peak = std::max(peak, std::abs(int(solo[i])));
    }
    EXPECT_EQ(peaks[v], peak) << "voice " << v;
  }
  // Taking the peaks starts them again from 0.
  chip.take_voice_peaks(peaks);
  EXPECT_EQ(*std::max_element(peaks, peaks + Chip::VOICES), 0);
}

TEST_P(VoicesTest, UnmutingGivesTheSamplesOfNeverMuting) {
  const bool rhythm = GetParam();
  Chip muted;
  muted.set_muted_voices(0x0155);
  program(muted, rhythm);
  chip_test::render(muted, SAMPLES / 2);
  muted.set_muted_voices(0);
  const std::vector<int16_t> after = chip_test::render(muted, SAMPLES / 2);
  const std::vector<int16_t> whole = render(rhythm, 0);
  // A voice that reaches the sum a sample late comes back a sample late.
  EXPECT_TRUE(std::equal(after.begin() + 1, after.end(), whole.begin() + SAMPLES / 2 + 1));
}

INSTANTIATE_TEST_SUITE_P(Modes, VoicesTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Rhythm" : "Melodic");
                         });

}  // namespace
