// The chip's clock and output rate: the one place they are defined. The
// YM3812 runs on a 3,579,545 Hz crystal and makes one output sample every
// 72 clocks, about 49,716 samples a second.
#ifndef CHIP_CHIP_RATE_H
#define CHIP_CHIP_RATE_H

#include <cstdint>

namespace chip {

inline constexpr uint64_t CHIP_CLOCK_HZ = 3579545;
inline constexpr unsigned CLOCKS_PER_SAMPLE = 72;
// Output samples a second.
inline constexpr double SAMPLE_RATE = static_cast<double>(CHIP_CLOCK_HZ) / CLOCKS_PER_SAMPLE;

}  // namespace chip

#endif
