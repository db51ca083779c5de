// Voice programming, rendering and spectral measurement for the chip tests.
#include "tests/chip/chip_harness.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>

namespace chip_test {

// Drives a chip by register writes and measures the samples it renders. A test programs a
// channel's two operators, keys it on, renders, and hands the samples to the measuring functions,
// where peak_frequency and spectrum share one windowed FFT. Voice state lives in the chip the
// caller passes in, so successive renders continue the same sound.
void write_operator(chip::Chip& chip, uint8_t offset, const OperatorRegs& r) {
  chip.write_register(0x20 + offset, r.character);
  chip.write_register(0x40 + offset, r.level);
  chip.write_register(0x60 + offset, r.attack_decay);
  chip.write_register(0x80 + offset, r.sustain_release);
  chip.write_register(0xE0 + offset, r.wave);
}

OperatorRegs silent_operator() {
  OperatorRegs r;
  r.attack_decay = 0x00;
  r.level = 0x3F;
  return r;
}

OperatorRegs steady_operator(unsigned multiple) {
  OperatorRegs r;
  r.character = static_cast<uint8_t>(0x20 | (multiple & 0x0F));
  return r;
}

void program_channel(chip::Chip& chip, unsigned ch, const OperatorRegs& m, const OperatorRegs& c,
                     uint8_t feedback_connection) {
  write_operator(chip, MODULATOR_OFFSET[ch], m);
  write_operator(chip, static_cast<uint8_t>(MODULATOR_OFFSET[ch] + 3), c);
  chip.write_register(static_cast<uint8_t>(0xC0 + ch), feedback_connection);
}

// The F-number is split over two registers: 0x244 in block 4 writes 0x44, then 0x20 | 0x10 | 0x02
// = 0x32. It must stay below 0x400 and the block below 8, or their bits spill into the block and
// key-on fields.
void key_on(chip::Chip& chip, unsigned ch, unsigned fnum, unsigned block) {
  chip.write_register(static_cast<uint8_t>(0xA0 + ch), fnum & 0xFF);
  chip.write_register(static_cast<uint8_t>(0xB0 + ch),
                      static_cast<uint8_t>(0x20 | (block << 2) | (fnum >> 8)));
}

void key_off(chip::Chip& chip, unsigned ch) {
  const uint8_t reg = static_cast<uint8_t>(0xB0 + ch);
  // Clears only the key-on bit, so block and F-number stay and the release keeps its pitch.
  chip.write_register(reg, chip.register_value(reg) & 0xDF);
}

void enable_waves(chip::Chip& chip) { chip.write_register(0x01, 0x20); }

std::vector<int16_t> render(chip::Chip& chip, size_t n) {
  std::vector<int16_t> out(n);
  chip.generate(out.data(), n);
  return out;
}

namespace {

// Gaussian-windowed, 4x zero-padded magnitude spectrum of s[first, first+count).
std::vector<double> magnitudes(const std::vector<int16_t>& s, size_t first, size_t count,
                               size_t& fft_size) {
  fft_size = 1;
  while (fft_size < count * 4) fft_size <<= 1;
  std::vector<double> in(fft_size, 0.0);
  const double centre = (count - 1) / 2.0;
  // The window's ends lie about 4 sigma out, where the weight is exp(-8), about 0.0003, so the cut
  // edges leak little.
  const double sigma = count / 8.0;
  for (size_t i = 0; i < count; ++i) {
    const double x = (i - centre) / sigma;
    in[i] = s[first + i] * std::exp(-0.5 * x * x);
  }
  const size_t bins = fft_size / 2 + 1;
  fftw_complex* out = fftw_alloc_complex(bins);
  // Planning follows the filling of the input, which works because FFTW_ESTIMATE leaves the arrays
  // untouched; FFTW_MEASURE would overwrite them.
  fftw_plan plan = fftw_plan_dft_r2c_1d(static_cast<int>(fft_size), in.data(), out, FFTW_ESTIMATE);
  fftw_execute(plan);
  std::vector<double> mag(bins);
  for (size_t k = 0; k < bins; ++k) mag[k] = std::hypot(out[k][0], out[k][1]);
  fftw_destroy_plan(plan);
  fftw_free(out);
  return mag;
}

}  // namespace

double peak_frequency(const std::vector<int16_t>& s, size_t first, size_t count) {
  if (count == 0) count = s.size() - first;
  size_t n = 0;
  const std::vector<double> mag = magnitudes(s, first, count, n);
  // Starting at bin 2 skips the DC end, and stopping before the last bin gives the peak a
  // neighbour on both sides.
  size_t k = 2;
  for (size_t i = 2; i + 1 < mag.size(); ++i) {
    if (mag[i] > mag[k]) k = i;
  }
  // The log of a Gaussian-windowed line is a parabola: its vertex is the
  // frequency.
  const double a = std::log(mag[k - 1] + 1e-300);
  const double b = std::log(mag[k] + 1e-300);
  const double c = std::log(mag[k + 1] + 1e-300);
  // In bins, from the peak: 0 when both neighbours are equal, -0.5 when the lower one ties with
  // the peak.
  const double offset = 0.5 * (a - c) / (a - 2 * b + c);
  return (k + offset) * chip::SAMPLE_RATE / static_cast<double>(n);
}

Spectrum spectrum(const std::vector<int16_t>& s) {
  size_t n = 0;
  Spectrum sp;
  sp.mag = magnitudes(s, 0, s.size(), n);
  sp.bin_hz = chip::SAMPLE_RATE / static_cast<double>(n);
  return sp;
}

double Spectrum::at(double hz) const {
  const long centre = std::lround(hz / bin_hz);
  double best = 0;
  // Eight padded bins are two unpadded ones when the sample count is a power of two.
  for (long k = centre - 8; k <= centre + 8; ++k) {
    if (k >= 0 && k < static_cast<long>(mag.size())) best = std::max(best, mag[k]);
  }
  return best;
}

double Spectrum::band_energy(double lo_hz, double hi_hz) const {
  double e = 0;
  // Bin 0 is left out, so a DC offset never counts as energy, even from 0 Hz.
  for (size_t k = 1; k < mag.size(); ++k) {
    const double f = k * bin_hz;
    if (f >= lo_hz && f <= hi_hz) e += mag[k] * mag[k];
  }
  return e;
}

double Spectrum::total_energy() const { return band_energy(0.0, 1e9); }

double rms(const std::vector<int16_t>& s, size_t first, size_t count) {
  double sum = 0;
  for (size_t i = first; i < first + count; ++i) sum += double(s[i]) * s[i];
  return std::sqrt(sum / count);
}

double db(double ratio) { return 20.0 * std::log10(ratio); }

double cents(double f, double ref) { return 1200.0 * std::log2(f / ref); }

double tone_hz(unsigned fnum, unsigned block, unsigned multiple) {
  static const double MULTIPLE[16] = {0.5, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10, 12, 12, 15, 15};
  // For example, F-number 512, block 1, multiple 1 gives 512 / 2^19, a period of 1024 samples.
  return fnum * chip::SAMPLE_RATE * MULTIPLE[multiple] / std::ldexp(1.0, 20 - block);
}

}  // namespace chip_test
