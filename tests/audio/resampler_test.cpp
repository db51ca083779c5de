// Rate conversion from the chip's rate: pitch, length and timing survive,
// and a pure tone stays pure. The same cases hold libsoxr's converter
// (audio_tests) and our own windowed sinc (audio_sinc_tests).
#include "audio/resampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

#include "chip/chip_rate.h"
#include "tests/support/case_name.h"
#include "tests/support/spectrum.h"

namespace {

// Runs one synthetic signal through audio::Resampler in blocks and measures the single output it
// collects. The input is a tone, a silence and a lone click; the ratio of output to chip rate
// turns each input position into the output position expected. Length, pitch and click position
// are then checked separately.
struct RateCase {
  const char* name;
  int out_rate;
  double tone_hz;
};

class ResamplerTest : public ::testing::TestWithParam<RateCase> {};

TEST_P(ResamplerTest, KeepsPitchLengthAndTiming) {
  const RateCase c = GetParam();
  // Four seconds of tone, a second of silence, then a click: the click's
  // position after conversion shows the converter adds no delay.
  const size_t tone = size_t(4 * chip::SAMPLE_RATE);
  const size_t click = tone + size_t(chip::SAMPLE_RATE);
  const size_t total = click + size_t(chip::SAMPLE_RATE);
  std::vector<int16_t> in(total, 0);
  for (size_t i = 0; i < tone; ++i)
    in[i] = int16_t(12000 * std::sin(2 * M_PI * c.tone_hz * double(i) / chip::SAMPLE_RATE));
  // The click is louder than the tone's 12000 peak and lies a second after it, so it stands out in
  // the later search.
  in[click] = 30000;

  audio::Resampler resampler(chip::SAMPLE_RATE, c.out_rate);
  ASSERT_TRUE(resampler.ok());
  std::vector<int16_t> out;
  for (size_t at = 0; at < total; at += 1000)
    resampler.process(in.data() + at, std::min<size_t>(1000, total - at), out);
  // This must follow the last block and precede the measuring, since the length check counts the
  // flushed samples too.
  resampler.flush(out);

  const double ratio = c.out_rate / chip::SAMPLE_RATE;
  EXPECT_NEAR(double(out.size()), double(total) * ratio, 2.0);
  // Only the first 90% of the tone is analysed, about 3.6 of its 4 seconds, which keeps the
  // silence and click out of the pitch measurement.
  const size_t measured = size_t(double(tone) * ratio * 0.9);
  EXPECT_NEAR(test_spectrum::cents(test_spectrum::peak_frequency(out.data(), measured, c.out_rate,
                                                                 50, 5000, 8 * measured),
                                   c.tone_hz),
              0.0, 0.05);

  // The search starts 100 output samples past the tone's end, so its last samples cannot pass for
  // the click.
  size_t loudest = size_t(double(tone) * ratio) + 100;
  for (size_t i = loudest; i < out.size(); ++i)
    if (std::abs(out[i]) > std::abs(out[loudest])) loudest = i;
  EXPECT_NEAR(double(loudest), double(click) * ratio, 1.0);
}

// A 1 kHz tone near full scale: its pitch within 0.1 cent, and what is
// left once the tone is taken out (aliases, images, the filter's errors
// and the 16-bit rounding together) at least 90 dB below it.
class PurityTest : public ::testing::TestWithParam<int> {};

TEST_P(PurityTest, KeepsAToneWithin90Decibels) {
  const int rate = GetParam();
  const double hz = 1000;
  const size_t total = size_t(3 * chip::SAMPLE_RATE);
  std::vector<int16_t> in(total);
  for (size_t i = 0; i < total; ++i)
    in[i] = int16_t(std::lround(30000 * std::sin(2 * M_PI * hz * double(i) / chip::SAMPLE_RATE)));
  audio::Resampler resampler(chip::SAMPLE_RATE, rate);
  ASSERT_TRUE(resampler.ok());
  std::vector<int16_t> out;
  resampler.process(in.data(), in.size(), out);
  resampler.flush(out);

  // Away from the ends, where the tone starts and stops.
  const size_t from = size_t(rate) / 4, to = out.size() - size_t(rate) / 4;
  EXPECT_NEAR(test_spectrum::cents(test_spectrum::peak_frequency(out.data() + from, to - from, rate,
                                                                 500, 2000, 8 * (to - from)),
                                   hz),
              0.0, 0.1);
  // The tone's least-squares fit at its own frequency, and the rest.
  double ss = 0, sc = 0, cc = 0, ys = 0, yc = 0;
  for (size_t i = from; i < to; ++i) {
    const double w = 2 * M_PI * hz * double(i) / rate;
    const double sn = std::sin(w), cs = std::cos(w);
    ss += sn * sn;
    sc += sn * cs;
    cc += cs * cs;
    ys += out[i] * sn;
    yc += out[i] * cs;
  }
  const double det = ss * cc - sc * sc;
  const double a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
  double tone = 0, rest = 0;
  for (size_t i = from; i < to; ++i) {
    const double w = 2 * M_PI * hz * double(i) / rate;
    const double fit = a * std::sin(w) + b * std::cos(w);
    tone += fit * fit;
    rest += (out[i] - fit) * (out[i] - fit);
  }
  EXPECT_LT(10 * std::log10(rest / tone), -90.0);
}

INSTANTIATE_TEST_SUITE_P(Rates, PurityTest, ::testing::Values(44100, 48000));

INSTANTIATE_TEST_SUITE_P(Rates, ResamplerTest,
                         ::testing::Values(RateCase{"44100Hz", 44100, 440.0},
                                           RateCase{"48000Hz", 48000, 1234.5},
                                           RateCase{"22050Hz", 22050, 97.0},
                                           RateCase{"96000Hz", 96000, 3951.0}),
                         test_support::CaseName());

}  // namespace
