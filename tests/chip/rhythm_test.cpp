// Rhythm mode: the five percussion instruments on channels 6-8, keyed by
// the bits of register 0xBD, and the noise generator behind them.
#include "chip/rhythm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>

#include "tests/chip/chip_harness.h"

namespace {

using namespace chip_test;

// A chip in rhythm mode with every percussion operator steady at full
// level and the channel pitches the driver uses: channel 6 at 440 Hz,
// channel 7 F-number 0x334 block 1, channel 8 F-number 0x2B4 block 3.
void set_up_rhythm(chip::Chip& chip) {
  enable_waves(chip);
  const OperatorRegs steady = steady_operator();
  // Bass drum: channel 6, carrier alone (additive connection).
  program_channel(chip, 6, silent_operator(), steady, 0x01);
  for (uint8_t offset : {0x11, 0x12, 0x14, 0x15}) write_operator(chip, offset, steady);
  chip.write_register(0xA6, 0x44);
  chip.write_register(0xB6, 0x12);
  chip.write_register(0xA7, 0x34);
  chip.write_register(0xB7, 0x07);
  chip.write_register(0xA8, 0xB4);
  chip.write_register(0xB8, 0x0E);
}

struct InstrumentCase {
  const char* name;
  uint8_t bd;  // value written to 0xBD
  bool sounds;
};

std::ostream& operator<<(std::ostream& os, const InstrumentCase& c) { return os << c.name; }

class Percussion : public ::testing::TestWithParam<InstrumentCase> {};

INSTANTIATE_TEST_SUITE_P(KeyBits, Percussion,
                         ::testing::Values(InstrumentCase{"bass drum", 0x30, true},
                                           InstrumentCase{"snare drum", 0x28, true},
                                           InstrumentCase{"tom-tom", 0x24, true},
                                           InstrumentCase{"top cymbal", 0x22, true},
                                           InstrumentCase{"hi-hat", 0x21, true},
                                           InstrumentCase{"no key", 0x20, false},
                                           // Key bits without rhythm mode key nothing.
                                           InstrumentCase{"rhythm mode off", 0x1F, false}),
                         [](const auto& info) { return case_name(info.param.name); });

TEST_P(Percussion, SoundsWithItsKeyAndStops) {
  const InstrumentCase& c = GetParam();
  chip::Chip chip;
  set_up_rhythm(chip);
  chip.write_register(0xBD, c.bd);
  const auto on = render(chip, 4096);
  if (!c.sounds) {
    EXPECT_EQ(rms(on, 0, on.size()), 0.0);
    return;
  }
  EXPECT_GT(rms(on, 0, on.size()), 1000.0);
  chip.write_register(0xBD, 0x20);
  const auto off = render(chip, 1024);
  EXPECT_EQ(rms(off, 512, 512), 0.0);
}

// Fraction of the energy within 30 Hz of the strongest line.
double tonal_fraction(uint8_t bd) {
  chip::Chip chip;
  set_up_rhythm(chip);
  chip.write_register(0xBD, bd);
  const Spectrum sp = spectrum(render(chip, 16384));
  const size_t peak = std::max_element(sp.mag.begin() + 1, sp.mag.end()) - sp.mag.begin();
  const double f = peak * sp.bin_hz;
  return sp.band_energy(f - 30, f + 30) / sp.total_energy();
}

TEST(Percussion, TomTomAndBassDrumAreTonesOfTheirChannels) {
  chip::Chip chip;
  set_up_rhythm(chip);
  chip.write_register(0xBD, 0x24);
  EXPECT_NEAR(cents(peak_frequency(render(chip, 16384)), tone_hz(0x2B4, 3, 1)), 0.0, 1.0);
  chip.write_register(0xBD, 0x30);
  EXPECT_NEAR(cents(peak_frequency(render(chip, 16384)), tone_hz(0x244, 4, 1)), 0.0, 1.0);
  EXPECT_GT(tonal_fraction(0x24), 0.95);
}

// The percussion enters the mix at twice a melodic channel's weight.
TEST(Percussion, BassDrumPeaksAtTwiceAMelodicCarrier) {
  chip::Chip chip;
  set_up_rhythm(chip);
  chip.write_register(0xBD, 0x30);
  const auto out = render(chip, 4096);
  EXPECT_EQ(*std::max_element(out.begin(), out.end()), 2 * 4084);
}

// With the additive connection the bass drum's modulator is not heard and
// does not modulate: a loud modulator an octave up leaves a pure tone.
// With frequency modulation it makes sidebands at the odd multiples.
TEST(Percussion, BassDrumConnection) {
  const double f = tone_hz(0x244, 4, 1);
  for (uint8_t connection : {0x01, 0x00}) {
    chip::Chip chip;
    set_up_rhythm(chip);
    OperatorRegs mod = steady_operator(2);
    mod.level = 0x20;
    write_operator(chip, 0x10, mod);
    chip.write_register(0xC6, connection);
    chip.write_register(0xBD, 0x30);
    const Spectrum sp = spectrum(render(chip, 16384));
    if (connection) {
      EXPECT_LT(db(sp.at(2 * f) / sp.at(f)), -60.0);
      EXPECT_LT(db(sp.at(3 * f) / sp.at(f)), -60.0);
    } else {
      EXPECT_GT(db(sp.at(3 * f) / sp.at(f)), -12.0);
    }
  }
}

TEST(Percussion, HiHatAndSnareCarryNoise) {
  EXPECT_LT(tonal_fraction(0x21), 0.5);
  EXPECT_LT(tonal_fraction(0x28), 0.5);
}

// A sample's 18 shifts at once are 18 single shifts.
TEST(Noise, SampleOfShiftsAtOnce) {
  for (uint32_t s : {0x2EF78Bu, 0x000001u, 0x400000u, 0x7FFFFFu, 0x123456u, 0x000100u, 0u}) {
    uint32_t one_by_one = s;
    for (unsigned i = 0; i < chip::NOISE_SHIFTS_PER_SAMPLE; ++i)
      one_by_one = chip::noise_next(one_by_one);
    EXPECT_EQ(chip::noise_after_sample(s), one_by_one) << s;
    EXPECT_EQ(chip::noise_bit_after(s, 14), (s >> 8) & 1);
  }
}

// Jumping ahead by whole samples, as rhythm mode's start does, lands where
// sample after sample would.
TEST(Noise, JumpsAheadBySamples) {
  uint32_t s = chip::NOISE_AT_RESET;
  uint64_t done = 0;
  for (uint64_t n : {0ull, 1ull, 2ull, 7ull, 1000ull, 65537ull}) {
    while (done < n) {
      s = chip::noise_after_sample(s);
      ++done;
    }
    EXPECT_EQ(chip::noise_after_samples(chip::NOISE_AT_RESET, n), s) << n;
  }
  EXPECT_EQ(chip::noise_after_samples(0, 1), chip::noise_after_sample(0));
}

// The noise generator runs through every nonzero 23-bit state.
TEST(Noise, MaximalLengthShiftRegister) {
  uint32_t s = 1;
  uint64_t period = 0;
  do {
    s = chip::noise_next(s);
    ++period;
  } while (s != 1 && period < (1u << 24));
  EXPECT_EQ(period, (1u << 23) - 1);
}

}  // namespace
