// The DAC's floating-point rounding of the output sum, and what it does
// to a song: the difference from the linear output.
#include "chip/dac.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/chip/chip_harness.h"

namespace {

TEST(Dac, FloorsToTheStepOfItsExponentAndSaturates) {
  const struct {
    int32_t sum, out;
  } cases[] = {
      {0, 0},           {511, 511},       {-512, -512},     // exact below 512
      {512, 512},       {513, 512},       {1023, 1022},     // step 2
      {-513, -514},     {-1024, -1024},   {-1025, -1028},   // floors towards minus
      {1024, 1024},     {1027, 1024},     {4095, 4088},     // step 4, 8
      {16384, 16384},   {16447, 16384},   {32703, 32640},   // step 64
      {32704, 32704},   {32767, 32704},   {100000, 32704},  // saturates
      {-32768, -32768}, {-32769, -32768}, {-100000, -32768},
  };
  for (const auto& c : cases) EXPECT_EQ(chip::dac_round(c.sum), c.out) << c.sum;
}

// Nine loud voices through both outputs: the rounding error is small
// against the sound (about -57 dB), and the rounded samples are the
// linear ones passed through dac_round.
TEST(Dac, OutputOptionRoundsTheSameSamples) {
  chip::Chip linear, rounded;
  rounded.set_dac_rounding(true);
  for (chip::Chip* chip : {&linear, &rounded}) {
    chip_test::enable_waves(*chip);
    for (unsigned ch = 0; ch < 9; ++ch) {
      chip_test::OperatorRegs mod = chip_test::steady_operator(1 + ch % 3);
      mod.level = 0x18;
      chip_test::program_channel(*chip, ch, mod, chip_test::steady_operator(), 0x06);
      chip_test::key_on(*chip, ch, 0x180 + 40 * ch, 2 + ch % 4);
    }
  }
  const std::vector<int16_t> a = chip_test::render(linear, 1 << 16);
  const std::vector<int16_t> b = chip_test::render(rounded, 1 << 16);
  double signal = 0, error = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    ASSERT_EQ(b[i], chip::dac_round(a[i])) << i;
    signal += double(a[i]) * a[i];
    error += double(a[i] - b[i]) * (a[i] - b[i]);
  }
  const double db = 10 * std::log10(error / signal);
  EXPECT_LT(db, -50.0);
  EXPECT_GT(db, -65.0);
  std::printf("DAC rounding: %.1f dB against the linear output\n", db);
}

}  // namespace
