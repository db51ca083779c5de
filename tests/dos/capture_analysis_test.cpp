// The DOSBox tests' measuring instruments on sound made here with known
// onsets, pitches and a lost block.
#include "tests/dos/capture_analysis.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Burst {
  double start;  // seconds
  double length;
  double frequency;  // Hz
};

// Tone bursts over a low drone that never stops, as the test songs have.
const Burst bursts[] = {
    {0.100, 0.33, 440.0},  {0.595, 0.16, 220.0},  {0.925, 0.49, 659.26},
    {1.580, 0.33, 329.63}, {6.800, 0.16, 523.25},
};

// `late` delays every burst after the first.
Capture synthesize(double late = 0, double gain = 8000) {
  Capture c;
  c.samples.resize(static_cast<size_t>(7.2 * c.rate));
  for (size_t i = 0; i < c.samples.size(); ++i) {
    double t = static_cast<double>(i) / c.rate;
    double s = 400 * std::sin(2 * M_PI * 24.5 * t);
    for (size_t n = 0; n < std::size(bursts); ++n) {
      Burst b = bursts[n];
      if (n > 0) b.start += late;
      if (t >= b.start && t < b.start + b.length)
        s += gain * std::sin(2 * M_PI * b.frequency * (t - b.start));
    }
    c.samples[i] = static_cast<float>(std::round(s));
  }
  return c;
}

TEST(CaptureAnalysis, FindsOnsetsAndPitchesOverADrone) {
  Capture c = synthesize();
  std::vector<double> onsets = find_onsets(c);
  ASSERT_EQ(onsets.size(), std::size(bursts));
  for (size_t i = 0; i < onsets.size(); ++i) {
    EXPECT_NEAR(onsets[i], bursts[i].start, 0.001) << "burst " << i;
    double pitch = measure_pitch(c, bursts[i].start + 0.02, bursts[i].length - 0.04);
    EXPECT_NEAR(cents(pitch, bursts[i].frequency), 0, 0.5) << "burst " << i;
  }
  EXPECT_TRUE(find_dropouts(c).empty());
  EXPECT_NEAR(last_sound(c), 7.2, 0.05);
}

TEST(CaptureAnalysis, ReportsABlockOfSilenceInsideTheSound) {
  Capture c = synthesize();
  size_t at = static_cast<size_t>(3.0 * c.rate);
  std::fill(c.samples.begin() + at, c.samples.begin() + at + 2048, 0.0f);
  std::vector<double> dropouts = find_dropouts(c);
  ASSERT_EQ(dropouts.size(), 1u);
  EXPECT_NEAR(dropouts[0], 3.0, 0.001);
}

TEST(CaptureAnalysis, SoundSpansBridgeShortPausesOnly) {
  std::vector<SoundSpan> spans = find_sound_spans(synthesize(), 0.3);
  ASSERT_EQ(spans.size(), 2u);
  EXPECT_NEAR(spans[0].start, 0.100, 0.001);
  // The level's window and the filter's ringing end a span a little late.
  EXPECT_NEAR(spans[0].end, 1.910, 0.01);
  EXPECT_NEAR(spans[1].start, 6.800, 0.001);
  EXPECT_NEAR(spans[1].end, 6.960, 0.01);
  EXPECT_EQ(find_sound_spans(synthesize(), 0.1).size(), std::size(bursts));
}

TEST(CaptureAnalysis, NoteCorrelationIgnoresLevelButNotTiming) {
  Capture reference = synthesize();
  EXPECT_GT(note_correlation(reference, synthesize(0, 3000), 2), 0.99);
  // Everything after the first note a sequencer tick late.
  EXPECT_LT(note_correlation(reference, synthesize(0.165), 2), 0.85);
}

}  // namespace
