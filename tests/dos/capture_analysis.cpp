// Onsets from a short-time level, pitch from an FFTW spectrum.
#include "tests/dos/capture_analysis.h"

#include <fftw3.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <fstream>

// Turns captured sound into numbers that tests can compare: the loaders bring raw and encoded
// audio to one mono scale of 16-bit units, and the measurements read a Capture without changing
// it. Onsets and sound spans share a path: a high-pass filter removes low drones, a 1 ms running
// level follows, and thresholds are set relative to that level's own peak. Dropouts and the last
// sound are read from the unfiltered samples instead. Note correlation builds on the onsets,
// lining up two captures at their first note before comparing spectra frame by frame.
Capture load_raw_stereo(const std::filesystem::path& path, double rate) {
  Capture capture;
  capture.rate = rate;
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t frames = bytes.size() / 4;
  capture.samples.resize(frames);
  for (size_t i = 0; i < frames; ++i) {
    auto word = [&](size_t at) {
      return static_cast<int16_t>(static_cast<uint8_t>(bytes[at]) |
                                  static_cast<uint8_t>(bytes[at + 1]) << 8);
    };
    // Each frame is four bytes, left word then right, so bytes past the last whole frame are
    // dropped. The words are widened to float before adding, so two samples of 32767 average to
    // 32767 without overflow.
    capture.samples[i] =
        0.5f * (static_cast<float>(word(4 * i)) + static_cast<float>(word(4 * i + 2)));
  }
  return capture;
}

Capture load_sound_file(const std::filesystem::path& path) {
  Capture capture;
  // libsndfile expects a zeroed format field when it opens a file for reading.
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) return capture;
  capture.rate = info.samplerate;
  std::vector<float> frames(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
  // The count is in frames, not single values, and may fall short of the header's figure; sizing
  // the samples by it keeps unread zeros from passing as silence.
  sf_count_t got = sf_readf_float(file, frames.data(), info.frames);
  sf_close(file);
  capture.samples.resize(static_cast<size_t>(got));
  for (size_t i = 0; i < capture.samples.size(); ++i) {
    float sum = 0;
    for (int c = 0; c < info.channels; ++c)
      sum += frames[i * static_cast<size_t>(info.channels) + static_cast<size_t>(c)];
    // Full scale as in a 16-bit capture.
    capture.samples[i] = 32768.0f * sum / static_cast<float>(info.channels);
  }
  return capture;
}

namespace {

// Second-order Butterworth high-pass filter.
std::vector<double> high_pass(const Capture& capture, double corner) {
  // The tangent prewarps the corner so that the digital filter turns over at exactly that
  // frequency. The b coefficients sum to zero, so a constant offset dies away. Below the corner
  // the gain falls with the square of frequency: with a corner of 150 Hz, a 24.5 Hz drone of
  // amplitude 400 keeps about 0.027 of it, or 11.
  double w = std::tan(M_PI * corner / capture.rate);
  double norm = 1 / (1 + std::sqrt(2.0) * w + w * w);
  double b0 = norm, b1 = -2 * norm, b2 = norm;
  double a1 = 2 * (w * w - 1) * norm, a2 = (1 - std::sqrt(2.0) * w + w * w) * norm;
  std::vector<double> out(capture.samples.size());
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    double x = capture.samples[i];
    double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    out[i] = y;
  }
  return out;
}

// RMS over a window ending at each sample.
std::vector<double> level(const std::vector<double>& samples, size_t window) {
  std::vector<double> out(samples.size());
  double sum = 0;
  for (size_t i = 0; i < samples.size(); ++i) {
    double s = samples[i];
    sum += s * s;
    if (i >= window) {
      double old = samples[i - window];
      sum -= old * old;
    }
    // Rounding in the running sum can leave it slightly below zero, and the square root would then
    // be NaN. The first outputs also divide by the full window, so the level climbs from zero.
    out[i] = std::sqrt(std::max(sum, 0.0) / static_cast<double>(window));
  }
  return out;
}

}  // namespace

// Two thresholds give hysteresis: a note starts above a tenth of the peak and ends only below a
// hundredth, so ripple between them neither ends a note nor starts another.
std::vector<double> find_onsets(const Capture& capture) {
  std::vector<double> onsets;
  size_t window = static_cast<size_t>(capture.rate / 1000);
  std::vector<double> env = level(high_pass(capture, 150), window);
  if (env.empty()) return onsets;
  double peak = *std::max_element(env.begin(), env.end());
  if (peak <= 0) return onsets;
  // 882 samples at 44,100 Hz.
  size_t quiet_needed = static_cast<size_t>(0.020 * capture.rate);
  size_t quiet = quiet_needed;  // the capture starts in silence
  bool sounding = false;
  for (size_t i = 0; i < env.size(); ++i) {
    if (!sounding) {
      if (env[i] < 0.01 * peak) {
        ++quiet;
      } else if (env[i] > 0.1 * peak) {
        // A rise after too short a silence still switches to sounding but is not recorded, so a
        // brief dip within a note does not count as a new one.
        if (quiet >= quiet_needed) onsets.push_back(static_cast<double>(i) / capture.rate);
        sounding = true;
      }
    } else if (env[i] < 0.01 * peak) {
      sounding = false;
      // The sample that ended the note is itself the first quiet one.
      quiet = 1;
    }
  }
  return onsets;
}

// A pause is judged only when sound returns, by its distance from the last loud sample. With a gap
// of 0.165 s between two bursts, a pause of 0.3 joins them and one of 0.1 splits them.
std::vector<SoundSpan> find_sound_spans(const Capture& capture, double pause) {
  std::vector<SoundSpan> spans;
  size_t window = static_cast<size_t>(capture.rate / 1000);
  std::vector<double> env = level(high_pass(capture, 150), window);
  if (env.empty()) return spans;
  double peak = *std::max_element(env.begin(), env.end());
  if (peak <= 0) return spans;
  size_t longest_pause = static_cast<size_t>(pause * capture.rate);
  size_t last_loud = 0;
  bool in_span = false;
  for (size_t i = 0; i < env.size(); ++i) {
    if (env[i] < 0.01 * peak) continue;
    if (!in_span || i - last_loud > longest_pause) {
      // The old span closes at its last loud sample, not here, so the pause belongs to neither
      // span.
      if (in_span) spans.back().end = static_cast<double>(last_loud) / capture.rate;
      spans.push_back({static_cast<double>(i) / capture.rate, 0});
      in_span = true;
    }
    last_loud = i;
  }
  // No later sound closes the final span, so it is closed here.
  if (in_span) spans.back().end = static_cast<double>(last_loud) / capture.rate;
  return spans;
}

// Returns 0 when the start lies past the capture; a stretch that runs over the end is shortened to
// what is there.
double measure_pitch(const Capture& capture, double start, double length) {
  size_t first = static_cast<size_t>(start * capture.rate);
  size_t count = static_cast<size_t>(length * capture.rate);
  if (first >= capture.samples.size()) return 0;
  count = std::min(count, capture.samples.size() - first);
  // 2^20 points: 0.04 Hz a bin at 44,100 Hz. Above 100 Hz, so that
  // neither a DC offset nor a drone is taken for the note.
  return test_spectrum::peak_frequency(capture.samples.data() + first, count, capture.rate, 100.0,
                                       capture.rate / 2, size_t{1} << 20);
}

std::vector<double> find_dropouts(const Capture& capture) {
  std::vector<double> dropouts;
  const std::vector<float>& s = capture.samples;
  // Zeros before the first and after the last nonzero sample are trimmed, so silence around the
  // recording is not reported. In an all-zero capture nothing remains to scan.
  size_t first = 0;
  while (first < s.size() && s[first] == 0) ++first;
  size_t end = s.size();
  while (end > first && s[end - 1] == 0) --end;
  size_t min_run = static_cast<size_t>(0.010 * capture.rate);
  for (size_t i = first; i < end;) {
    if (s[i] != 0) {
      ++i;
      continue;
    }
    size_t run_start = i;
    while (i < end && s[i] == 0) ++i;
    if (i - run_start >= min_run) dropouts.push_back(static_cast<double>(run_start) / capture.rate);
  }
  return dropouts;
}

// Measured from the start of the capture, not from the first sound. Searching backwards, it skips
// values within one 16-bit step of zero; the index is one past the sample found, so that sample is
// included.
double last_sound(const Capture& capture) {
  for (size_t i = capture.samples.size(); i > 0; --i) {
    if (std::fabs(capture.samples[i - 1]) > 1.0f) return static_cast<double>(i) / capture.rate;
  }
  return 0;
}

namespace {

// Semitones 28 (41 Hz) to 107 (3951 Hz), the range the songs use.
constexpr int roll_lowest = 28;
// The roll is stored frame by frame, 80 values each.
constexpr int roll_notes = 80;

// Energy per semitone in 50 ms frames from `start`, 4096-sample Hann
// windows centred on each frame.
std::vector<double> piano_roll(const Capture& c, double start, double seconds) {
  const size_t size = 4096;
  size_t hop = static_cast<size_t>(0.050 * c.rate);
  size_t count = static_cast<size_t>(seconds / 0.050);
  std::vector<double> roll(count * roll_notes, 0.0);
  double* in = fftw_alloc_real(size);
  fftw_complex* out = fftw_alloc_complex(size / 2 + 1);
  // The plan is bound to these two buffers, so each frame refills the input and runs the same
  // plan. FFTW_ESTIMATE chooses it without timing trial transforms.
  fftw_plan plan = fftw_plan_dft_r2c_1d(static_cast<int>(size), in, out, FFTW_ESTIMATE);
  std::vector<int> bin_note(size / 2 + 1, -1);
  // Bin 0 has no logarithm and keeps -1, which leaves it out of the sums. At 44,100 Hz, bin 41 is
  // 441.4 Hz, which rounds to note 69 and so to index 41.
  for (size_t k = 1; k < bin_note.size(); ++k) {
    double f = static_cast<double>(k) * c.rate / static_cast<double>(size);
    int note = static_cast<int>(std::lround(69 + 12 * std::log2(f / 440.0)));
    if (note >= roll_lowest && note < roll_lowest + roll_notes) bin_note[k] = note - roll_lowest;
  }
  for (size_t f = 0; f < count; ++f) {
    double centre = start * c.rate + static_cast<double>(f * hop);
    for (size_t i = 0; i < size; ++i) {
      double at = centre - size / 2.0 + static_cast<double>(i);
      // A window centred near either end reaches outside the capture; those positions read as
      // zero.
      double sample = at >= 0 && at < static_cast<double>(c.samples.size())
                          ? c.samples[static_cast<size_t>(at)]
                          : 0.0;
      in[i] = sample * (0.5 - 0.5 * std::cos(2 * M_PI * static_cast<double>(i) / (size - 1)));
    }
    fftw_execute(plan);
    for (size_t k = 1; k < bin_note.size(); ++k) {
      if (bin_note[k] >= 0)
        roll[f * roll_notes + static_cast<size_t>(bin_note[k])] +=
            out[k][0] * out[k][0] + out[k][1] * out[k][1];
    }
  }
  fftw_destroy_plan(plan);
  fftw_free(in);
  fftw_free(out);
  // Roots bring energies back to amplitudes, so loud notes outweigh soft ones less in the
  // correlation.
  for (double& e : roll) e = std::sqrt(e);
  return roll;
}

}  // namespace

// Both rolls get their size from the duration alone, so they match element by element even if the
// captures differ in length. Returns 0 when either capture has no onset.
double note_correlation(const Capture& a, const Capture& b, double seconds) {
  std::vector<double> onsets_a = find_onsets(a), onsets_b = find_onsets(b);
  if (onsets_a.empty() || onsets_b.empty()) return 0;
  std::vector<double> x = piano_roll(a, onsets_a.front(), seconds);
  std::vector<double> y = piano_roll(b, onsets_b.front(), seconds);
  double mx = 0, my = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    mx += x[i];
    my += y[i];
  }
  mx /= static_cast<double>(x.size());
  my /= static_cast<double>(y.size());
  double sxy = 0, sxx = 0, syy = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    sxy += (x[i] - mx) * (y[i] - my);
    sxx += (x[i] - mx) * (x[i] - mx);
    syy += (y[i] - my) * (y[i] - my);
  }
  // Subtracting the means and dividing by both spreads cancels overall loudness. A flat roll has
  // no spread and gives 0 instead of a division by zero.
  return sxx > 0 && syy > 0 ? sxy / std::sqrt(sxx * syy) : 0;
}
