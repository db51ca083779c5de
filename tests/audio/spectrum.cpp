// FFTW-based peak frequency measurement.
#include "spectrum.h"

#include <fftw3.h>

#include <vector>

namespace audio_test {

// Needs n of at least 2, as the window divides by n - 1.
double peak_frequency(const int16_t* samples, size_t n, double rate, double low, double high) {
  const size_t padded = 8 * n;
  std::vector<double> in(padded, 0.0);
  for (size_t i = 0; i < n; ++i) {
    const double w = 0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(n - 1));
    in[i] = w * samples[i];
  }
  const size_t bins = padded / 2 + 1;
  fftw_complex* out = fftw_alloc_complex(bins);
  // FFTW_ESTIMATE leaves the input untouched while planning; a measuring plan would overwrite the
  // samples already in place.
  fftw_plan plan = fftw_plan_dft_r2c_1d(int(padded), in.data(), out, FFTW_ESTIMATE);
  fftw_execute(plan);
  std::vector<double> mag(bins);
  // The tiny term keeps the logarithm finite for an empty bin.
  for (size_t k = 0; k < bins; ++k) mag[k] = std::log(out[k][0] * out[k][0] + out[k][1] * out[k][1] + 1e-30);
  fftw_destroy_plan(plan);
  fftw_free(out);

  const double bin_hz = rate / double(padded);
  size_t from = size_t(low / bin_hz) + 1;
  size_t to = size_t(high / bin_hz);
  // Keeps a neighbour above the peak for the fit below.
  if (to > bins - 2) to = bins - 2;
  size_t best = from;
  for (size_t k = from; k <= to; ++k)
    if (mag[k] > mag[best]) best = k;
  const double a = mag[best - 1], b = mag[best], c = mag[best + 1];
  // Vertex of the parabola through three points: 1, 3, 2 give 0.5 * -1 / -3, about 0.17 bins
  // upwards.
  const double offset = 0.5 * (a - c) / (a - 2 * b + c);
  return (double(best) + offset) * bin_hz;
}

}  // namespace audio_test
