// Benchmark baseline: the chip core as it was before it was made
// sample-exact, kept unchanged apart from its namespace.
// Rhythm mode of the OPL2: the noise generator and the phases that the
// hi-hat, snare drum and top cymbal build from the phases of channels 7
// and 8 and the noise.
#ifndef CHIP_BASELINE_RHYTHM_H
#define CHIP_BASELINE_RHYTHM_H

#include <cstdint>

namespace opl2_baseline {

// The noise generator: a 23-bit maximal-length shift register
// (x^23 + x^9 + 1), clocked once a sample; its low bit is the noise.
inline uint32_t noise_next(uint32_t s) {
  const uint32_t bit = (s ^ (s >> 9)) & 1;
  return (s >> 1) | (bit << 22);
}

// 10-bit waveform phases of the three noisy instruments, from the 10-bit
// phases of the hi-hat operator (slot 13) and the top cymbal operator
// (slot 17), and the noise bit.
struct RhythmPhases {
  unsigned hihat;
  unsigned snare;
  unsigned cymbal;
};
RhythmPhases rhythm_phases(unsigned hihat_phase, unsigned cymbal_phase,
                           unsigned noise);

}  // namespace opl2_baseline

#endif
