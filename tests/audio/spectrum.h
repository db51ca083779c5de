// Frequency measurement for the audio tests: the strongest spectral peak
// of a signal, found with a Hann window, zero padding and a quadratic fit
// on the log magnitude around the peak bin.
#ifndef TESTS_AUDIO_SPECTRUM_H
#define TESTS_AUDIO_SPECTRUM_H

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace audio_test {

// Frequency in Hz of the strongest component of `n` samples at `rate` Hz,
// searched between `low` and `high` Hz.
double peak_frequency(const int16_t* samples, size_t n, double rate, double low, double high);

// Distance in cents from `reference` to `measured`.
inline double cents(double measured, double reference) { return 1200.0 * std::log2(measured / reference); }

}  // namespace audio_test

#endif
