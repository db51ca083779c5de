// The operator: its four waveforms, modulator feedback, the two
// connections, and the tremolo and vibrato of register 0xBD.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>

#include "tests/chip/chip_harness.h"
#include "tests/support/case_name.h"

namespace {

using namespace chip_test;

// F-number 512, block 1, multiple 1 advances the 10-bit phase by exactly
// one step a sample. The key-on sample still sounds the state before it
// and moves the phase from 0 to 1, so sample i after it is the waveform at
// phase i.
constexpr unsigned UNIT_FNUM = 0x200, UNIT_BLOCK = 1;

// One period from the sample after the key-on sample. The connection is
// additive so that the silent modulator (which adds 0 or -1) does not
// move the carrier's phase.
std::vector<int16_t> one_period(unsigned wave, bool wave_select) {
  chip::Chip chip;
  if (wave_select) enable_waves(chip);
  OperatorRegs car = steady_operator();
  car.wave = static_cast<uint8_t>(wave);
  program_channel(chip, 0, silent_operator(), car, 0x01);
  key_on(chip, 0, UNIT_FNUM, UNIT_BLOCK);
  const auto out = render(chip, 1025);
  return std::vector<int16_t>(out.begin() + 1, out.end());
}

struct WaveCase {
  unsigned wave;
  bool wave_select;
  // Per quarter period: +1 positive half sine, -1 negative, 0 silent.
  int quarter[4];
  // Whether the quarters 2 and 3 repeat 0 and 1 (else they mirror them).
  bool repeats;
};

std::ostream& operator<<(std::ostream& os, const WaveCase& c) {
  return os << "wave " << c.wave << (c.wave_select ? " selected" : " not selected");
}

class Waveform : public ::testing::TestWithParam<WaveCase> {};

INSTANTIATE_TEST_SUITE_P(FourShapes, Waveform,
                         ::testing::Values(WaveCase{0, true, {1, 1, -1, -1}, false},
                                           WaveCase{1, true, {1, 1, 0, 0}, false},
                                           WaveCase{2, true, {1, 1, 1, 1}, false},
                                           WaveCase{3, true, {1, 0, 1, 0}, true},
                                           // Without waveform selection every operator is a sine.
                                           WaveCase{1, false, {1, 1, -1, -1}, false},
                                           WaveCase{3, false, {1, 1, -1, -1}, false}),
                         test_support::PrintedName());

TEST_P(Waveform, FollowsTheSineTable) {
  const WaveCase& c = GetParam();
  const auto out = one_period(c.wave, c.wave_select);
  const double pi = std::acos(-1.0);
  for (unsigned i = 0; i < 1024; ++i) {
    const unsigned phase = (i + 1) % 1024;
    const int q = c.quarter[phase / 256];
    // The phase the quarter reads the sine at.
    const unsigned p = c.repeats ? phase % 512 : phase;
    const double ideal = 4084.0 * std::fabs(std::sin(pi * (p + 0.5) / 512.0));
    // Negative halves are one's complements (-m - 1); the silent
    // modulator adds 0 or -1.
    if (q == 0) {
      ASSERT_LE(std::abs(out[i]), 1) << "phase " << phase;
    } else {
      ASSERT_NEAR(out[i] * q, ideal, 2.0 + ideal * 0.0025) << "phase " << phase;
    }
  }
}

// A new key-on starts the waveform again from phase 0 (after the key-on
// sample, which still sounds the state before it; and the modulator of
// channel 0 restarts a sample after its carrier, so the silent modulator's
// 0 or -1 may differ for one more sample). A key-off needs a sample of its
// own to be seen.
TEST(Phase, KeyOnRestartsFromZero) {
  chip::Chip fresh, rekeyed, unseen;
  for (chip::Chip* chip : {&fresh, &rekeyed, &unseen}) {
    program_channel(*chip, 0, silent_operator(), steady_operator());
  }
  for (chip::Chip* chip : {&rekeyed, &unseen}) {
    key_on(*chip, 0, 0x244, 4);
    render(*chip, 777);
    key_off(*chip, 0);
  }
  render(rekeyed, 1);
  for (chip::Chip* chip : {&fresh, &rekeyed, &unseen}) key_on(*chip, 0, 0x244, 4);
  const auto want = render(fresh, 300);
  const auto got = render(rekeyed, 300);
  EXPECT_EQ(std::vector<int16_t>(got.begin() + 2, got.end()),
            std::vector<int16_t>(want.begin() + 2, want.end()));
  EXPECT_NE(render(unseen, 300), want);
}

// The modulator heard alone, with feedback `fb`, at 440 Hz.
Spectrum feedback_spectrum(unsigned fb) {
  chip::Chip chip;
  program_channel(chip, 0, steady_operator(), silent_operator(), static_cast<uint8_t>(fb << 1 | 1));
  key_on(chip, 0, 0x244, 4);
  return spectrum(render(chip, 16384));
}

double second_harmonic_db(unsigned fb) {
  const Spectrum sp = feedback_spectrum(fb);
  const double f = tone_hz(0x244, 4, 1);
  return db(sp.at(2 * f) / sp.at(f));
}

// Share of the energy outside the fundamental, in dB.
double distortion_db(unsigned fb) {
  const Spectrum sp = feedback_spectrum(fb);
  const double f = tone_hz(0x244, 4, 1);
  const double total = sp.total_energy();
  return 10.0 * std::log10((total - sp.band_energy(f - 20, f + 20)) / total);
}

TEST(Feedback, NoneLeavesAPureSine) { EXPECT_LT(second_harmonic_db(0), -60.0); }

// Feedback 1 bends the phase by up to pi/16 and 2 by pi/8; to first order
// y = sin(t + b sin t) has a second harmonic of b/2. Each further step
// doubles the deviation and spreads more energy into the harmonics, until
// at 5 most of it is outside the fundamental (6 and 7 are noisy).
TEST(Feedback, DeviationDoublesEachStep) {
  const double pi = std::acos(-1.0);
  EXPECT_NEAR(second_harmonic_db(1), db(pi / 32), 1.0);
  EXPECT_NEAR(second_harmonic_db(2), db(pi / 16), 1.0);
  double last = distortion_db(0);
  for (unsigned fb = 1; fb <= 5; ++fb) {
    const double d = distortion_db(fb);
    EXPECT_GT(d, last) << "feedback " << fb;
    last = d;
  }
}

// Modulator at twice the carrier's frequency: added, the two lines f and
// 2f; as frequency modulation, sidebands at the odd multiples and no 2f.
TEST(Connection, AdditiveSumsFrequencyModulationMakesSidebands) {
  const double f = tone_hz(0x244, 4, 1);
  auto render_with = [](uint8_t connection) {
    chip::Chip chip;
    OperatorRegs mod = steady_operator(2);
    mod.level = 0x20;  // 24 dB down: a modulation index near 1.6
    program_channel(chip, 0, mod, steady_operator(1), connection);
    key_on(chip, 0, 0x244, 4);
    return spectrum(render(chip, 16384));
  };
  const Spectrum added = render_with(0x01);
  EXPECT_NEAR(db(added.at(2 * f) / added.at(f)), -24.0, 0.5);
  EXPECT_LT(db(added.at(3 * f) / added.at(f)), -60.0);

  const Spectrum fm = render_with(0x00);
  EXPECT_GT(db(fm.at(3 * f) / fm.at(f)), -12.0);
  EXPECT_LT(db(fm.at(2 * f) / fm.at(f)), -50.0);
}

// A 3107 Hz tone has exactly 4 periods in each 64-sample step of the
// tremolo, so each step's RMS is the level of that step.
std::vector<double> tremolo_track(bool am, bool deep, size_t steps) {
  chip::Chip chip;
  chip.write_register(0xBD, deep ? 0x80 : 0x00);
  OperatorRegs car = steady_operator();
  if (am) car.character |= 0x80;
  program_channel(chip, 0, silent_operator(), car);
  key_on(chip, 0, 0x200, 7);
  const auto out = render(chip, steps * 64);
  std::vector<double> track;
  for (size_t s = 0; s < steps; ++s) track.push_back(db(rms(out, s * 64, 64)));
  return track;
}

struct TremoloCase {
  bool am, deep;
  double depth_db;
};

std::ostream& operator<<(std::ostream& os, const TremoloCase& c) {
  return os << (c.am ? "tremolo" : "no tremolo") << (c.deep ? " deep" : " shallow");
}

class Tremolo : public ::testing::TestWithParam<TremoloCase> {};

INSTANTIATE_TEST_SUITE_P(Depths, Tremolo,
                         ::testing::Values(TremoloCase{false, true, 0.0},
                                           TremoloCase{true, false, 1.125},
                                           TremoloCase{true, true, 4.875}),
                         test_support::PrintedName());

TEST_P(Tremolo, DepthAndRate) {
  const TremoloCase& c = GetParam();
  const auto track = tremolo_track(c.am, c.deep, 630);
  const auto [lo, hi] = std::minmax_element(track.begin(), track.end());
  EXPECT_NEAR(*hi - *lo, c.depth_db, 0.1);
  if (!c.am) return;
  // The level repeats every 210 steps of 64 samples: 3.7 Hz.
  size_t best_lag = 0;
  double best = -1e300;
  for (size_t lag = 100; lag <= 300; ++lag) {
    double sum = 0;
    for (size_t i = 0; i + lag < track.size(); ++i) sum -= std::fabs(track[i] - track[i + lag]);
    sum /= static_cast<double>(track.size() - lag);
    if (sum > best) best = sum, best_lag = lag;
  }
  EXPECT_NEAR(chip::SAMPLE_RATE / (best_lag * 64.0), 3.7, 0.05);
}

struct VibratoCase {
  bool vib, deep;
  double peak_cents;
};

std::ostream& operator<<(std::ostream& os, const VibratoCase& c) {
  return os << (c.vib ? "vibrato" : "no vibrato") << (c.deep ? " deep" : " shallow");
}

class Vibrato : public ::testing::TestWithParam<VibratoCase> {};

INSTANTIATE_TEST_SUITE_P(Depths, Vibrato,
                         ::testing::Values(VibratoCase{false, true, 0.0},
                                           VibratoCase{true, false, 6.76},
                                           VibratoCase{true, true, 13.5}),
                         test_support::PrintedName());

// The vibrato holds each of its 8 positions for 1024 samples (a cycle of
// 6.1 Hz): measure the pitch of each such stretch.
TEST_P(Vibrato, DepthAndRate) {
  const VibratoCase& c = GetParam();
  chip::Chip chip;
  chip.write_register(0xBD, c.deep ? 0x40 : 0x00);
  OperatorRegs car = steady_operator();
  if (c.vib) car.character |= 0x40;
  program_channel(chip, 0, silent_operator(), car);
  key_on(chip, 0, 0x200, 6);
  const auto out = render(chip, 16 * 1024);
  const double base = tone_hz(0x200, 6, 1);
  // Offsets of the 8 positions as parts of the peak deviation.
  const double shape[8] = {0, 0.5, 1, 0.5, 0, -0.5, -1, -0.5};
  for (unsigned seg = 0; seg < 16; ++seg) {
    const double f = peak_frequency(out, seg * 1024, 1024);
    // Cents are not linear in the F-number offset, but nearly so here.
    EXPECT_NEAR(cents(f, base), c.peak_cents * shape[seg % 8], 0.6) << "stretch " << seg;
  }
}

}  // namespace
