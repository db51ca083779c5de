// The OPL2 phase generator: per-sample phase increment from F-number,
// block and multiple, and the vibrato that bends the F-number.
#ifndef CHIP_PHASE_GENERATOR_H
#define CHIP_PHASE_GENERATOR_H

#include <cstdint>

namespace chip {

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
