// Constant tables of the OPL2 operator: the quarter log-sine and exponent
// ROMs, the four waveforms built from them, the multiple, key-scale-level
// tables.
#ifndef CHIP_OPERATOR_TABLES_H
#define CHIP_OPERATOR_TABLES_H

#include <cstdint>

namespace chip {

// Attenuation units: the operator works in log2 attenuation with 8
// fractional bits (256 units = one halving = 6.02 dB). The envelope's
// 9-bit attenuation is in 0.1875 dB steps, 8 of these units each.
inline constexpr int ENVELOPE_SHIFT = 3;
inline constexpr int ENVELOPE_MAX = 0x1FF;
// From this attenuation on (72 dB) the exponent stage shifts every value
// to zero, so an operator at or beyond it is silent whatever its phase.
inline constexpr unsigned SILENT_LEVEL = 384;

// Where a waveform is silent its table holds WAVE_SILENT, an attenuation
// large enough that the exponent stage shifts the output to zero.
inline constexpr uint16_t WAVE_SILENT = 0x0C00;
// A wave's attenuation plus an operator's level stays below this (3072 +
// 511 * 8); the bit above it marks the negative half.
inline constexpr unsigned WAVE_NEGATIVE_SHIFT = 13;
inline constexpr uint16_t WAVE_NEGATIVE = 1u << WAVE_NEGATIVE_SHIFT;

struct OperatorTables {
  // -log2(sin((i + 0.5) * pi / 512)) for the first quarter wave, in 4.8
  // fixed point (12 bits).
  uint16_t log_sine[256];
  // (2^(i / 256) - 1) * 1024, the mantissa ROM of the exponent stage.
  uint16_t exponent[256];
  // The four waveforms over a 10-bit phase, as log attenuation and, apart,
  // the sign (0 or -1): waveform w at phase p is entry w * 1024 + p.
  uint16_t wave[4 * 1024];
  int16_t wave_sign[4 * 1024];
  // Both in one 16-bit word for the sample loop: the log attenuation in
  // bits 12-0 and WAVE_NEGATIVE where the wave is negative, so that the
  // entry plus the operator's level indexes exp_signed at once.
  uint16_t wave_entry[4 * 1024];
  // The exponent stage over a whole log attenuation (wave level plus
  // operator level, below 2^13): exp_out shifted down by its integer part;
  // from WAVE_NEGATIVE on the same for the negative half, as the one's
  // complement of the magnitude.
  int16_t exp_signed[2 * WAVE_NEGATIVE];
  // The exponent stage by the low 8 bits of the attenuation: the mantissa
  // ROM read backwards with its implied top bit, doubled (2042 * 2 = 4084
  // at attenuation 0).
  uint16_t exp_out[256];
};

// Built from the formulas on first use; the same table serves every chip.
const OperatorTables& operator_tables();

// Frequency multiple register value -> twice the multiple (0 stands for
// one half; 11, 13 and 14 are 10, 12 and 15).
inline constexpr uint8_t MULTIPLE_X2[16] = {1,  2,  4,  6,  8,  10, 12, 14,
                                            16, 18, 20, 20, 24, 24, 30, 30};

// Key-scale-level attenuation at block 7, 6 dB/oct, by F-number bits 9-6,
// in 0.1875 dB steps; each block below takes 32 steps (6 dB) off.
inline constexpr uint8_t KSL_BLOCK7[16] = {0,   96,  128, 148, 160, 172, 180, 188,
                                           192, 200, 204, 208, 212, 216, 220, 224};
// Key-scale-level register value -> right shift of the 6 dB/oct figure
// (0: none, 1: 3 dB/oct, 2: 1.5 dB/oct, 3: 6 dB/oct).
inline constexpr uint8_t KSL_SHIFT[4] = {31, 1, 2, 0};

}  // namespace chip

#endif
