// Pitch of a tone: F-number, block and multiple give
// fnum * 49716 * multiple / 2^(20 - block) Hz.
#include <gtest/gtest.h>

#include <ostream>

#include "tests/chip/chip_harness.h"
#include "tests/support/case_name.h"

namespace {

using namespace chip_test;

double measure(unsigned fnum, unsigned block, unsigned multiple, size_t n = 16384) {
  chip::Chip chip;
  program_channel(chip, 0, silent_operator(), steady_operator(multiple));
  key_on(chip, 0, fnum, block);
  return peak_frequency(render(chip, n));
}

TEST(Pitch, Fnum0x244Block4IsConcertA) {
  EXPECT_NEAR(cents(measure(0x244, 4, 1, 32768), 440.0), 0.0, 0.5);
}

struct PitchCase {
  unsigned fnum, block, multiple;
};

std::ostream& operator<<(std::ostream& os, const PitchCase& c) {
  return os << "fnum " << c.fnum << " block " << c.block << " multiple " << c.multiple;
}

class PitchFormula : public ::testing::TestWithParam<PitchCase> {};

// F-numbers are multiples of 4, so the chip's increment arithmetic (which
// drops the low bit of fnum << block, and halves odd products for the
// multiple 1/2) is exact and the formula holds to the cent.
INSTANTIATE_TEST_SUITE_P(Spread, PitchFormula,
                         ::testing::Values(
                             // Every block.
                             PitchCase{0x3FC, 0, 1}, PitchCase{0x2A8, 1, 1}, PitchCase{0x158, 2, 1},
                             PitchCase{0x200, 3, 1}, PitchCase{0x3E8, 4, 1}, PitchCase{0x104, 5, 1},
                             PitchCase{0x2C0, 6, 1}, PitchCase{0x1F4, 7, 1},
                             // Every multiple, including the irregular 0, 11, 13 and 14.
                             PitchCase{0x244, 4, 0}, PitchCase{0x244, 3, 2}, PitchCase{0x180, 3, 3},
                             PitchCase{0x244, 2, 4}, PitchCase{0x190, 2, 5}, PitchCase{0x150, 2, 6},
                             PitchCase{0x120, 2, 7}, PitchCase{0x244, 1, 8}, PitchCase{0x1C0, 1, 9},
                             PitchCase{0x200, 1, 10}, PitchCase{0x200, 1, 11},
                             PitchCase{0x1A0, 1, 12}, PitchCase{0x1A0, 1, 13},
                             PitchCase{0x150, 1, 14}, PitchCase{0x150, 1, 15},
                             PitchCase{0x004, 7, 1}),
                         test_support::PrintedName());

TEST_P(PitchFormula, WithinOneCent) {
  const PitchCase& p = GetParam();
  const double expected = tone_hz(p.fnum, p.block, p.multiple);
  EXPECT_NEAR(cents(measure(p.fnum, p.block, p.multiple), expected), 0.0, 1.0)
      << "fnum " << p.fnum << " block " << p.block << " multiple " << p.multiple << " expected "
      << expected << " Hz";
}

// The irregular multiples sound at their neighbours' pitch.
TEST(Pitch, IrregularMultiplesRepeatTheirNeighbours) {
  EXPECT_NEAR(cents(measure(0x200, 1, 11), measure(0x200, 1, 10)), 0.0, 0.1);
  EXPECT_NEAR(cents(measure(0x200, 1, 13), measure(0x200, 1, 12)), 0.0, 0.1);
  EXPECT_NEAR(cents(measure(0x200, 1, 14), measure(0x200, 1, 15)), 0.0, 0.1);
  EXPECT_NEAR(cents(measure(0x200, 2, 0), measure(0x200, 1, 1)), 0.0, 0.1);
}

}  // namespace
