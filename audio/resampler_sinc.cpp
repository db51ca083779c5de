// Our own rate converter, for the build without libsoxr (the web page's):
// a windowed sinc (Kaiser window, beta 10.5, about 100 dB down in its
// stop band) evaluated at each output sample's exact place in the input.
//
// Output sample n stands at input time t = n * in_rate / out_rate, kept as
// a fraction (the closest of denominator below 2^30 to the rates' ratio,
// which for the chip's rate of 3,579,545 / 72 Hz is exact), so no error
// builds up over a long song and the output has no delay: sample n is the
// signal at t. The kernel is tabled for PHASES places between two input
// samples, each row the 2 * HALF taps at that place, and an output is read
// between the two rows around its place (linear interpolation): two dot
// products over contiguous taps.
//
// The pass band ends at 0.45 and the stop band starts at 0.5 times the
// lower of the two rates, so nothing above the output's Nyquist frequency
// folds back into it; HALF taps on each side of t span that transition
// at the stop band's depth.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "audio/resampler.h"

namespace audio {

namespace {

constexpr int HALF = 96;  // taps on each side of the output's place
constexpr int TAPS = 2 * HALF;
constexpr int PHASES = 256;       // rows of the table per input sample
constexpr double BETA = 10.5;     // the Kaiser window's shape
constexpr double CUTOFF = 0.475;  // of the lower rate: midway through the transition

// The modified Bessel function of the first kind, order 0 (its series).
double bessel_i0(double x) {
  double sum = 1, term = 1;
  for (int k = 1; k < 50; ++k) {
    term *= (x / (2 * k)) * (x / (2 * k));
    sum += term;
    if (term < sum * 1e-17) break;
  }
  return sum;
}

// The fraction p / q closest to `ratio` with q below 2^30 (continued
// fractions).
void closest_fraction(double ratio, uint64_t& p, uint64_t& q) {
  uint64_t p0 = 0, q0 = 1, p1 = 1, q1 = 0;
  double x = ratio;
  for (int i = 0; i < 64; ++i) {
    const double a = std::floor(x);
    const uint64_t ai = uint64_t(a);
    const uint64_t p2 = ai * p1 + p0, q2 = ai * q1 + q0;
    if (q2 >= (uint64_t(1) << 30) || p2 >= (uint64_t(1) << 32)) break;
    p0 = p1, q0 = q1, p1 = p2, q1 = q2;
    if (x - a < 1e-12) break;
    x = 1 / (x - a);
  }
  p = p1;
  q = q1;
}

}  // namespace

struct Resampler::State {
  uint64_t in_rate;  // the rates' ratio in_rate / out_rate, in lowest terms
  uint64_t out_rate;
  // Row r (0 .. PHASES): the taps at the place r / PHASES past an input
  // sample, tap i for the input sample i - HALF + 1 from it; and each
  // row's step to the next.
  std::vector<float> rows;
  std::vector<float> steps;
  std::vector<float> input;  // the input not yet wholly used
  uint64_t dropped = 0;      // input samples dropped from the front of `input`
  uint64_t made = 0;         // output samples made so far
  uint64_t fed = 0;          // input samples fed so far

  // The output at input sample `whole` plus `part` (0 to 1).
  double at(uint64_t whole, double part) const {
    const double x = part * PHASES;
    const int r = std::min(int(x), PHASES - 1);
    const double f = x - r;
    const float* row = &rows[size_t(r) * TAPS];
    const float* step = &steps[size_t(r) * TAPS];
    const int64_t first = int64_t(whole) - HALF + 1;
    double a = 0, b = 0;
    if (first >= int64_t(dropped) && whole + HALF < fed) {
      const float* in = &input[size_t(uint64_t(first) - dropped)];
      for (int i = 0; i < TAPS; ++i) {
        a += in[i] * row[i];
        b += in[i] * step[i];
      }
    } else {  // at the ends: the missing taps silent
      for (int i = 0; i < TAPS; ++i) {
        const int64_t k = first + i;
        if (k < int64_t(dropped) || uint64_t(k) >= fed) continue;
        const float v = input[size_t(uint64_t(k) - dropped)];
        a += v * row[i];
        b += v * step[i];
      }
    }
    return a + f * b;
  }

  // Makes every output whose taps the input holds; at the end (`all`),
  // those whose place lies within the input, the missing taps silent.
  void make(std::vector<int16_t>& out, bool all) {
    for (;;) {
      // The place of output `made` in the input: whole + part / out_rate.
      const uint64_t num = made * in_rate;
      const uint64_t whole = num / out_rate;
      const double part = double(num % out_rate) / double(out_rate);
      if (all ? whole >= fed : whole + HALF >= fed) break;
      const double sum = at(whole, part);
      out.push_back(int16_t(std::lround(std::clamp(sum, -32768.0, 32767.0))));
      ++made;
    }
    // The input before the next output's first tap is used up.
    const uint64_t next = made * in_rate / out_rate;
    const uint64_t keep_from = next > uint64_t(HALF) ? next - HALF : 0;
    if (keep_from > dropped + 4096) {
      input.erase(input.begin(), input.begin() + ptrdiff_t(keep_from - dropped));
      dropped = keep_from;
    }
  }
};

Resampler::Resampler(double in_rate, double out_rate) {
  if (!(in_rate > 0) || !(out_rate > 0)) return;
  uint64_t in = 0, out = 0;
  closest_fraction(in_rate / out_rate, in, out);
  if (in == 0 || out == 0) return;
  state_ = new State{in, out, {}, {}, {}};
  // The low-pass kernel in input samples: a sinc cut at CUTOFF of the lower
  // rate, of gain 1, under the window.
  const double fc = CUTOFF * std::min(in_rate, out_rate) / in_rate;
  const double norm = bessel_i0(BETA);
  auto kernel = [&](double x) {  // x in input samples from the output's place
    const double r = x / HALF;
    if (r <= -1 || r >= 1) return 0.0;
    const double window = bessel_i0(BETA * std::sqrt(1 - r * r)) / norm;
    const double arg = 2 * fc * x;
    const double sinc = arg == 0 ? 1 : std::sin(M_PI * arg) / (M_PI * arg);
    return 2 * fc * sinc * window;
  };
  // Tap i of row r weighs input sample i - HALF + 1, which lies
  // i - HALF + 1 - r / PHASES input samples from the output's place.
  std::vector<double> table(size_t(PHASES + 1) * TAPS);
  for (int r = 0; r <= PHASES; ++r)
    for (int i = 0; i < TAPS; ++i)
      table[size_t(r) * TAPS + size_t(i)] = kernel(i - HALF + 1 - double(r) / PHASES);
  state_->rows.resize(size_t(PHASES) * TAPS);
  state_->steps.resize(size_t(PHASES) * TAPS);
  for (size_t i = 0; i < state_->rows.size(); ++i) {
    state_->rows[i] = float(table[i]);
    state_->steps[i] = float(table[i + TAPS] - table[i]);
  }
}

Resampler::~Resampler() { delete state_; }

void Resampler::process(const int16_t* in, size_t n, std::vector<int16_t>& out) {
  if (!state_) return;
  state_->input.insert(state_->input.end(), in, in + n);
  state_->fed += n;
  state_->make(out, false);
}

void Resampler::flush(std::vector<int16_t>& out) {
  if (!state_) return;
  state_->make(out, true);
}

}  // namespace audio
