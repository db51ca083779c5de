// The OPL2 phase generator: per-sample phase increment from F-number,
// block and multiple, and the vibrato that bends the F-number.
#ifndef CHIP_PHASE_GENERATOR_H
#define CHIP_PHASE_GENERATOR_H

#include <cstdint>

namespace chip {

// The 19-bit phase accumulator sits in the top bits of a 32-bit word, so
// that it wraps by itself; its top 10 bits address the wave.
inline constexpr unsigned PHASE_SHIFT = 13;
inline constexpr unsigned PHASE10_SHIFT = 22;

// Vibrato steps through 8 positions, one every 1024 samples (about 6.1 Hz).
inline constexpr unsigned VIBRATO_STEP_SAMPLES = 1024;
inline constexpr unsigned VIBRATO_POSITIONS = 8;

// Phase advance per sample on the 19-bit accumulator: a tone sounds at
// fnum * 49716 * multiple / 2^(20 - block) Hz.
uint32_t phase_increment(unsigned fnum, unsigned block, unsigned multiple_x2);

// F-number offset of vibrato position 0-7: a triangle whose peak is the
// F-number's top three bits (about 14 cent), halved for the shallow depth.
int vibrato_offset(unsigned fnum, unsigned position, bool deep);

}  // namespace chip

#endif
