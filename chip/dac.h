// The chip's DAC word: the chip sends its output sum as a 13-bit
// floating-point word, a 10-bit signed mantissa (sign and 9 bits) and a
// 3-bit exponent E of 1-7, whose value is the mantissa << (E - 1). The
// sum is floored to a step of 2^(E - 1) for the smallest E that holds it:
// exact below 512 in magnitude, and saturating at +32,704 / -32,768.
#ifndef CHIP_DAC_H
#define CHIP_DAC_H

#include <cstdint>

namespace chip {

inline constexpr int32_t DAC_MAX = 511 << 6;
inline constexpr int32_t DAC_MIN = -512 << 6;

inline int32_t dac_round(int32_t sum) {
  if (sum > DAC_MAX) return DAC_MAX;
  if (sum < DAC_MIN) return DAC_MIN;
  int shift = 0;
  while ((sum >> shift) > 511 || (sum >> shift) < -512) ++shift;
  return (sum >> shift) << shift;
}

}  // namespace chip

#endif
