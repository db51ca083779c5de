// Helpers for the chip tests: programming a voice register by register,
// rendering, and measuring what comes out (peak frequency from a spectrum,
// levels in dB).
#ifndef TESTS_CHIP_CHIP_HARNESS_H
#define TESTS_CHIP_CHIP_HARNESS_H

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "chip/opl2.h"

namespace chip_test {

// The register bytes of one operator.
struct OperatorRegs {
  uint8_t character = 0x21;        // 0x20: sustaining, multiple 1
  uint8_t level = 0x00;            // 0x40: full level
  uint8_t attack_decay = 0xF0;     // 0x60: instant attack, no decay
  uint8_t sustain_release = 0x0F;  // 0x80: sustain at 0 dB, fastest release
  uint8_t wave = 0;                // 0xE0: sine
};

// Operator register offsets of the modulator of each channel; the carrier
// is 3 further on.
inline constexpr uint8_t MODULATOR_OFFSET[9] = {0x00, 0x01, 0x02, 0x08, 0x09,
                                                0x0A, 0x10, 0x11, 0x12};

void write_operator(chip::Chip& chip, uint8_t offset, const OperatorRegs& r);
// A modulator that never sounds: attack rate 0 keeps it fully attenuated.
OperatorRegs silent_operator();
// A sine of full level with instant attack that holds while keyed.
OperatorRegs steady_operator(unsigned multiple = 1);

// Programs a channel with modulator `m`, carrier `c` and register 0xC0.
void program_channel(chip::Chip& chip, unsigned ch, const OperatorRegs& m, const OperatorRegs& c,
                     uint8_t feedback_connection = 0);
void key_on(chip::Chip& chip, unsigned ch, unsigned fnum, unsigned block);
void key_off(chip::Chip& chip, unsigned ch);

// A chip with waveform selection on.
void enable_waves(chip::Chip& chip);

std::vector<int16_t> render(chip::Chip& chip, size_t n);

// Frequency of the strongest spectral line, in Hz at the chip's rate:
// Gaussian window, zero padding, and a parabola through the log
// magnitudes of the peak bin and its neighbours.
double peak_frequency(const std::vector<int16_t>& s, size_t first = 0, size_t count = 0);
// Magnitude spectrum (Gaussian window) and the magnitude near a frequency.
struct Spectrum {
  std::vector<double> mag;
  double bin_hz;
  double at(double hz) const;  // largest magnitude within 2 bins of hz
  double band_energy(double lo_hz, double hi_hz) const;
  double total_energy() const;
};
Spectrum spectrum(const std::vector<int16_t>& s);

double rms(const std::vector<int16_t>& s, size_t first, size_t count);
double db(double ratio);
double cents(double f, double ref);
// F-number, block, multiple register -> frequency by the chip's formula.
double tone_hz(unsigned fnum, unsigned block, unsigned multiple);

// Test-case name from a case's description: letters and digits kept,
// everything else an underscore.
inline std::string case_name(const char* description) {
  std::string n = description;
  for (char& ch : n) {
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return n;
}

}  // namespace chip_test

#endif
