// FFTW-based peak frequency measurement.
#include "tests/support/spectrum.h"

#include <fftw3.h>

namespace test_spectrum {

// Shapes the samples, transforms them and scans the log power between the two limits, then refines
// the best bin from its two neighbours.
double peak_frequency(const std::vector<double>& samples, double rate, double low, double high,
                      size_t fft_size) {
  const size_t n = samples.size();
  std::vector<double> in(fft_size, 0.0);
  for (size_t i = 0; i < n; ++i) {
    const double hann = 0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(n - 1));
    in[i] = hann * samples[i];
  }
  const size_t bins = fft_size / 2 + 1;
  fftw_complex* out = fftw_alloc_complex(bins);
  // FFTW_ESTIMATE plans without touching the arrays, so `in` can be filled beforehand; a measuring
  // plan would overwrite it.
  fftw_plan plan = fftw_plan_dft_r2c_1d(int(fft_size), in.data(), out, FFTW_ESTIMATE);
  fftw_execute(plan);
  std::vector<double> log_power(bins);
  for (size_t k = 0; k < bins; ++k)
    log_power[k] = std::log(out[k][0] * out[k][0] + out[k][1] * out[k][1] + 1e-30);
  fftw_destroy_plan(plan);
  fftw_free(out);

  const double bin_hz = rate / double(fft_size);
  // Starting one bin up keeps best - 1 valid even when low is 0.
  const size_t from = size_t(low / bin_hz) + 1;
  size_t to = size_t(high / bin_hz);
  if (to > bins - 2) to = bins - 2;
  size_t best = from;
  for (size_t k = from; k <= to; ++k)
    if (log_power[k] > log_power[best]) best = k;
  const double a = log_power[best - 1], b = log_power[best], c = log_power[best + 1];
  // Vertex of the parabola, in bins from best: 1, 3, 2 gives -0.5 / -3, about 0.17 towards c.
  const double offset = 0.5 * (a - c) / (a - 2 * b + c);
  return (double(best) + offset) * bin_hz;
}

}  // namespace test_spectrum
