// Envelopes: attack, decay and release times in the chip's rate steps,
// with key scaling; sustaining against percussive envelopes; total level
// and key-scale level in dB.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>

#include "tests/chip/chip_harness.h"
#include "tests/support/case_name.h"

namespace {

using namespace chip_test;

constexpr unsigned CARRIER0 = 3;  // operator slot of channel 0's carrier

// Samples rendered until `done` holds for the carrier of channel 0.
size_t samples_until(chip::Chip& chip, const std::function<bool(const chip::OperatorView&)>& done,
                     size_t limit) {
  int16_t s;
  for (size_t n = 0; n < limit; ++n) {
    if (done(chip.op(CARRIER0))) return n;
    chip.generate(&s, 1);
  }
  return limit;
}

// Published envelope times are for a 3.6 MHz clock, 50,000 samples a
// second; at the chip's own rate they hold in samples.
constexpr double SAMPLES_PER_MS = 50.0;

struct RateCase {
  const char* stage;  // "decay" or "release"
  unsigned rate;      // register value 0-15
  bool ksr;
  unsigned fnum, block;
  double ms_to_90db;  // time from 0 to 90 dB of attenuation
};

std::ostream& operator<<(std::ostream& os, const RateCase& c) {
  return os << c.stage << " rate " << c.rate << (c.ksr ? " ksr" : "") << " block " << c.block;
}

class FallTime : public ::testing::TestWithParam<RateCase> {};

INSTANTIATE_TEST_SUITE_P(
    RateSteps, FallTime,
    ::testing::Values(RateCase{"decay", 15, false, 0x100, 0, 2.40},    // rate 60
                      RateCase{"decay", 14, false, 0x100, 0, 4.80},    // rate 56
                      RateCase{"decay", 13, true, 0x200, 1, 5.49},     // rate 52 + 3 = 55
                      RateCase{"decay", 10, false, 0x100, 0, 76.80},   // rate 40
                      RateCase{"decay", 6, false, 0x100, 0, 1228.80},  // rate 24
                      RateCase{"decay", 6, true, 0x200, 0, 983.04},    // 24 + 1
                      RateCase{"decay", 6, true, 0x000, 1, 819.20},    // 24 + 2
                      RateCase{"decay", 6, false, 0x3FF, 7, 702.17},   // 24 + 15 / 4
                      RateCase{"release", 15, false, 0x100, 0, 2.40},
                      RateCase{"release", 9, false, 0x100, 0, 153.60},  // rate 36
                      RateCase{"release", 7, true, 0x100, 2, 307.20},   // 28 + 4 = 32
                      RateCase{"release", 5, false, 0x100, 0, 2457.60}  // rate 20
                      ),
    test_support::PrintedName());

TEST_P(FallTime, MatchesRateStep) {
  const RateCase& c = GetParam();
  const bool decay = std::string(c.stage) == "decay";
  chip::Chip chip;
  OperatorRegs car = steady_operator();
  if (c.ksr) car.character |= 0x10;
  if (decay) {
    car.attack_decay = static_cast<uint8_t>(0xF0 | c.rate);
    car.sustain_release = 0xF0;  // sustain level 93 dB
  } else {
    car.attack_decay = 0xF0;
    car.sustain_release = static_cast<uint8_t>(c.rate);
  }
  program_channel(chip, 0, silent_operator(), car);
  key_on(chip, 0, c.fnum, c.block);
  // The key-on sample's update takes the instant attack to level 0.
  int16_t s;
  chip.generate(&s, 1);
  ASSERT_EQ(chip.op(CARRIER0).envelope, 0);
  if (!decay) key_off(chip, 0);
  const double expected = c.ms_to_90db * SAMPLES_PER_MS;
  const size_t n = samples_until(
      chip, [](const chip::OperatorView& op) { return op.envelope >= 480; },
      static_cast<size_t>(expected * 2));
  EXPECT_NEAR(n, expected, expected * 0.02 + 4);
}

struct AttackCase {
  unsigned rate;
  double ms;  // time from silence to full level
};

std::ostream& operator<<(std::ostream& os, const AttackCase& c) { return os << "rate " << c.rate; }

class AttackTime : public ::testing::TestWithParam<AttackCase> {};

// Rate 4 takes 2826 ms, and each step of the register halves the time.
INSTANTIATE_TEST_SUITE_P(RateSteps, AttackTime,
                         ::testing::Values(AttackCase{1, 2826.24}, AttackCase{4, 353.28},
                                           AttackCase{8, 22.08}, AttackCase{12, 1.38},
                                           AttackCase{13, 0.69}),
                         test_support::PrintedName());

TEST_P(AttackTime, MatchesRateStep) {
  const AttackCase& c = GetParam();
  chip::Chip chip;
  OperatorRegs car = steady_operator();
  car.attack_decay = static_cast<uint8_t>(c.rate << 4);
  program_channel(chip, 0, silent_operator(), car);
  key_on(chip, 0, 0x100, 0);
  const double expected = c.ms * SAMPLES_PER_MS;
  const size_t n = samples_until(
      chip, [](const chip::OperatorView& op) { return op.envelope == 0; },
      static_cast<size_t>(expected * 2));
  EXPECT_NEAR(n, expected, expected * 0.03 + 2);
}

// Rates 60-63 reach level 0 in the key-on sample's update; the key-on
// sample itself still sounds the state before it.
TEST(Attack, RateFifteenIsInstant) {
  chip::Chip chip;
  program_channel(chip, 0, silent_operator(), steady_operator());
  key_on(chip, 0, 0x200, 4);
  EXPECT_EQ(chip.op(CARRIER0).envelope, 511);
  EXPECT_EQ(render(chip, 1)[0], 0);
  EXPECT_EQ(chip.op(CARRIER0).envelope, 0);
  EXPECT_EQ(chip.op(CARRIER0).stage, chip::EnvelopeStage::attack);
}

// An attack of rate 0 stays at 511: the operator is in its attack, so it
// is not off, but its magnitude is 0 and its negative half the one's
// complement of 0.
TEST(Attack, RateZeroNeverStarts) {
  chip::Chip chip;
  OperatorRegs car = steady_operator();
  car.attack_decay = 0x0F;
  program_channel(chip, 0, silent_operator(), car, 0x01);
  key_on(chip, 0, 0x200, 4);
  const auto out = render(chip, 20000);
  EXPECT_EQ(*std::max_element(out.begin(), out.end()), 0);
  EXPECT_EQ(*std::min_element(out.begin(), out.end()), -2);
  EXPECT_EQ(chip.op(CARRIER0).envelope, 511);
}

// Decay to the sustain level (3 dB steps), then hold or fade on.
class EnvelopeType : public ::testing::TestWithParam<bool> {};
INSTANTIATE_TEST_SUITE_P(SustainingOrPercussive, EnvelopeType, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "sustaining" : "percussive");
                         });

TEST_P(EnvelopeType, HoldsAtSustainLevelOnlyWhenSustaining) {
  const bool sustaining = GetParam();
  chip::Chip chip;
  OperatorRegs car;
  car.character = sustaining ? 0x21 : 0x01;
  car.attack_decay = 0xFC;     // fast decay
  car.sustain_release = 0x48;  // sustain 12 dB, release rate 8
  program_channel(chip, 0, silent_operator(), car);
  key_on(chip, 0, 0x200, 4);
  render(chip, 2000);
  const unsigned at_sustain = chip.op(CARRIER0).envelope;
  const auto held = render(chip, 20000);  // 0.4 s, key still down
  const unsigned later = chip.op(CARRIER0).envelope;
  if (sustaining) {
    EXPECT_EQ(at_sustain, 64u);
    EXPECT_EQ(later, 64u);
    // 12 dB below a full-level sine.
    EXPECT_NEAR(db(rms(held, 0, held.size()) * std::sqrt(2.0) / 4084.0), -12.0, 0.2);
  } else {
    EXPECT_GT(later, at_sustain + 100);
  }
  // Release rate 8, 34 with the key scaling of block 4: under 0.2 s.
  key_off(chip, 0);
  render(chip, 35000);
  EXPECT_EQ(chip.op(CARRIER0).envelope, 511);
}

double level_db(uint8_t level_reg, unsigned fnum, unsigned block) {
  auto measure = [&](uint8_t reg) {
    chip::Chip chip;
    OperatorRegs car = steady_operator();
    car.level = reg;
    program_channel(chip, 0, silent_operator(), car);
    key_on(chip, 0, fnum, block);
    const auto out = render(chip, 8192);
    return rms(out, 0, out.size());
  };
  return db(measure(level_reg) / measure(0));
}

struct LevelCase {
  uint8_t level_reg;  // register 0x40: key scale level and total level
  unsigned fnum, block;
  double db;
};

std::ostream& operator<<(std::ostream& os, const LevelCase& c) {
  return os << "0x40=" << int(c.level_reg) << " fnum " << c.fnum << " block " << c.block;
}

class OutputLevel : public ::testing::TestWithParam<LevelCase> {};

INSTANTIATE_TEST_SUITE_P(TotalAndKeyScale, OutputLevel,
                         ::testing::Values(
                             // Total level: 0.75 dB a step.
                             LevelCase{0x01, 0x200, 4, -0.75}, LevelCase{0x08, 0x200, 4, -6.0},
                             LevelCase{0x10, 0x200, 4, -12.0}, LevelCase{0x20, 0x200, 4, -24.0},
                             LevelCase{0x28, 0x200, 4, -30.0},
                             // Key scale level 3 dB/oct (01): the published attenuation of
                             // block 7 by F-number bits 9-6, 3 dB less each block down.
                             LevelCase{0x40, 0x3C0, 7, -21.0}, LevelCase{0x40, 0x040, 7, -9.0},
                             LevelCase{0x40, 0x0C0, 7, -13.875}, LevelCase{0x40, 0x3C0, 5, -15.0},
                             LevelCase{0x40, 0x200, 3, -6.0}, LevelCase{0x40, 0x040, 4, 0.0},
                             // 1.5 dB/oct (10) and 6 dB/oct (11) scale the same figures.
                             LevelCase{0x80, 0x3C0, 7, -10.5}, LevelCase{0x80, 0x0C0, 7, -6.9375},
                             LevelCase{0xC0, 0x200, 4, -18.0}, LevelCase{0xC0, 0x3C0, 0, 0.0},
                             // Both add up.
                             LevelCase{0x48, 0x3C0, 5, -21.0}),
                         test_support::PrintedName());

TEST_P(OutputLevel, AttenuatesByTheTable) {
  const LevelCase& c = GetParam();
  EXPECT_NEAR(level_db(c.level_reg, c.fnum, c.block), c.db, 0.15)
      << "register 0x40 = " << int(c.level_reg) << " fnum " << c.fnum << " block " << c.block;
}

}  // namespace
