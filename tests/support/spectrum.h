// Pitch measurement shared by the sound tests: the frequency of the
// strongest line of a signal, found with a Hann window, a zero-padded FFT
// (FFTW) and a parabola through the log magnitudes around the peak bin.
#ifndef TESTS_SUPPORT_SPECTRUM_H
#define TESTS_SUPPORT_SPECTRUM_H

#include <cmath>
#include <cstddef>
#include <vector>

namespace test_spectrum {

// Frequency in Hz of the strongest component of `samples` taken at `rate`
// Hz, searched above `low` and up to `high` Hz, with an FFT of `fft_size`
// points (at least the number of samples; the rest is zeros).
double peak_frequency(const std::vector<double>& samples, double rate, double low, double high,
                      size_t fft_size);

// The same for `n` samples of any numeric type.
template <typename Sample>
double peak_frequency(const Sample* samples, size_t n, double rate, double low, double high,
                      size_t fft_size) {
  return peak_frequency(std::vector<double>(samples, samples + n), rate, low, high, fft_size);
}

// Distance in cents from `reference` to `measured`.
inline double cents(double measured, double reference) {
  return 1200.0 * std::log2(measured / reference);
}

}  // namespace test_spectrum

#endif
