// Builds the operator ROMs from their formulas: the quarter log-sine, the
// exponent mantissas, and the four waveforms that address them.
#include "chip/operator_tables.h"

#include <cmath>

namespace chip {
namespace {

OperatorTables build_tables() {
  OperatorTables t{};
  const double pi = std::acos(-1.0);
  for (int i = 0; i < 256; ++i) {
    const double s = std::sin((i + 0.5) * pi / 512.0);
    t.log_sine[i] = static_cast<uint16_t>(std::lround(-std::log2(s) * 256.0));
    t.exponent[i] = static_cast<uint16_t>(std::lround((std::exp2(i / 256.0) - 1.0) * 1024.0));
  }
  for (int i = 0; i < 256; ++i) {
    t.exp_out[i] = static_cast<uint16_t>((t.exponent[i ^ 0xFF] | 0x400) << 1);
  }
  // The phase is sign (bit 9), mirror (bit 8) and quarter index (bits 7-0):
  // the second quarter reads the ROM backwards.
  for (unsigned p = 0; p < 1024; ++p) {
    const unsigned quarter = (p & 0x100) ? (~p & 0xFF) : (p & 0xFF);
    const uint16_t level = t.log_sine[quarter];
    const bool second_half = p & 0x200;
    // 0: full sine.
    t.wave[0 * 1024 + p] = level;
    t.wave_sign[0 * 1024 + p] = second_half ? -1 : 0;
    // 1: positive half only, silent in the negative half.
    t.wave[1 * 1024 + p] = second_half ? WAVE_SILENT : level;
    // 2: the positive half twice.
    t.wave[2 * 1024 + p] = level;
    // 3: the rising first quarter in every half, silent in between.
    t.wave[3 * 1024 + p] = (p & 0x100) ? WAVE_SILENT : t.log_sine[p & 0xFF];
  }
  for (unsigned l = 0; l < WAVE_NEGATIVE; ++l) {
    const int magnitude = t.exp_out[l & 0xFF] >> (l >> 8);
    t.exp_signed[l] = static_cast<int16_t>(magnitude);
    t.exp_signed[WAVE_NEGATIVE + l] = static_cast<int16_t>(~magnitude);
  }
  for (unsigned i = 0; i < 4 * 1024; ++i) {
    t.wave_entry[i] = static_cast<uint16_t>(t.wave[i] | (t.wave_sign[i] ? WAVE_NEGATIVE : 0u));
  }
  return t;
}

}  // namespace

const OperatorTables& operator_tables() {
  static const OperatorTables tables = build_tables();
  return tables;
}

}  // namespace chip
