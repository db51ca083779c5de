// Rhythm mode of the OPL2: the noise generator and the phases that the
// hi-hat, snare drum and top cymbal build from the phases of channels 7
// and 8 and the noise.
#ifndef CHIP_RHYTHM_H
#define CHIP_RHYTHM_H

#include <cstdint>

namespace chip {

// The noise generator: a 23-bit shift register, shifted left once per
// operator slot (18 times a sample). The bit shifted in is bit 22 XOR bit
// 8, or 1 when the register is 0; the noise is bit 22.
inline constexpr uint32_t NOISE_MASK = 0x7FFFFF;
inline constexpr uint32_t NOISE_AT_RESET = 0x2EF78B;
inline uint32_t noise_next(uint32_t s) {
  const uint32_t in = s ? ((s >> 22) ^ (s >> 8)) & 1 : 1;
  return ((s << 1) | in) & NOISE_MASK;
}
// Shifts within a sample after which the hi-hat and the snare drum read
// the noise.
inline constexpr unsigned HIHAT_NOISE_SHIFTS = 14;
inline constexpr unsigned SNARE_NOISE_SHIFTS = 17;
inline constexpr unsigned NOISE_SHIFTS_PER_SAMPLE = 18;

// The noise bit after `shifts` (at most 22) shifts from state `s`: the
// register moves left, so it is a bit of `s` itself.
inline unsigned noise_bit_after(uint32_t s, unsigned shifts) { return (s >> (22 - shifts)) & 1; }

// The state after a whole sample's 18 shifts, all at once: the 18 bits
// shifted in are bits 22-5 of `s` XOR bits 8-0 of `s` for the first nine
// and, for the last nine, XOR the first nine shifted in.
inline uint32_t noise_after_sample(uint32_t s) {
  if (s == 0) {
    for (unsigned i = 0; i < NOISE_SHIFTS_PER_SAMPLE; ++i) s = noise_next(s);
    return s;
  }
  const uint32_t first = ((s >> 5) ^ (s << 9)) & 0x3FE00;
  const uint32_t last = ((s >> 5) & 0x1FF) ^ (first >> 9);
  return ((s << 18) | first | last) & NOISE_MASK;
}

// A sample's shifts with a 1 shifted in each time (test bit 7 of register
// 0x01): the bits a sample shifts in, all set.
inline constexpr uint32_t NOISE_SAMPLE_BITS = (1u << NOISE_SHIFTS_PER_SAMPLE) - 1;

// The state `samples` whole samples on from `s`, in steps of powers of
// two: a sample's shifts are a linear map of the 23 bits (from any state
// but 0, which the register never reaches from another), so its powers
// jump ahead at once.
uint32_t noise_after_samples(uint32_t s, uint64_t samples);

// The hi-hat and the cymbal share a square-ish metallic wave: an XOR of
// a few phase bits of both operators (10-bit phases of slots 13 and 17),
// which beat against each other.
inline unsigned metal_bit(unsigned hihat, unsigned cymbal) {
  auto bit = [](unsigned v, unsigned n) { return (v >> n) & 1; };
  return (bit(hihat, 2) ^ bit(hihat, 7)) | (bit(hihat, 3) ^ bit(cymbal, 5)) |
         (bit(cymbal, 3) ^ bit(cymbal, 5));
}

// Hi-hat: the metallic wave picks the half, the noise one of two points
// within it.
inline unsigned hihat_phase(unsigned metal, unsigned noise) {
  return (metal << 9) | ((metal ^ noise) ? 0xD0 : 0x34);
}
// Snare drum: bit 8 of the hi-hat phase, flipped by the noise.
inline unsigned snare_phase(unsigned hihat, unsigned noise) {
  const unsigned h8 = (hihat >> 8) & 1;
  return (h8 << 9) | ((h8 ^ noise) << 8);
}
// Top cymbal: the metallic wave alone, at the peak of its half.
inline unsigned cymbal_phase(unsigned metal) { return (metal << 9) | 0x100; }

}  // namespace chip

#endif
