// The OPL2 envelope generator's arithmetic: effective rates with key
// scaling, key-scale level, and when a rate steps. One 18-bit envelope
// timer serves every operator: it counts once every two samples, and each
// effective rate takes its chances from the timer's value.
#ifndef CHIP_ENVELOPE_GENERATOR_H
#define CHIP_ENVELOPE_GENERATOR_H

#include <cstdint>

namespace chip {

// Effective rate 0-63 of a 4-bit rate register value: 4 * rate plus the
// key-scale offset, which is the octave index (block * 2 + the note-select
// bit) when the operator's key-scale-rate bit is set and a quarter of it
// otherwise. A rate of 0 never moves.
unsigned effective_rate(unsigned rate, unsigned key_scale_index, bool ksr);

// Octave index 0-15 from block and F-number: the key-scale rate input.
unsigned key_scale_index(unsigned fnum, unsigned block, bool note_select);

// Key-scale-level attenuation in 0.1875 dB steps.
unsigned key_scale_level(unsigned fnum, unsigned block, unsigned ksl);

inline constexpr unsigned ENVELOPE_TIMER_BITS = 18;
inline constexpr uint32_t ENVELOPE_TIMER_MASK = (1u << ENVELOPE_TIMER_BITS) - 1;
// From this effective rate on, a rate has steps on every sample.
inline constexpr unsigned FAST_RATES = 48;
// From this effective rate on, a key-on takes the envelope to 0 at once.
inline constexpr unsigned INSTANT_ATTACK = 60;

// The chances of one sample: the envelope timer T and whether the sample
// is odd. Below rate 48 a rate steps once, on even samples only, when
// (index of T's lowest set bit) + 1 + rate / 4 is 12, or 13 with rate bit
// 1 set, or 14 with rate bit 0 set. From 48 on every sample has steps:
//   48-51  one on even samples; on odd ones one where the table is set
//   52-55  one, two where the table is set
//   56-59  two, four where the table is set
//   60-63  four
// with the table indexed by the rate's low bits and T's low two bits.
// One word, so that it stays in a register.
struct EnvelopeChances {
  uint32_t word;  // lowest_bit() in bits 4-0, t_low() in bits 6-5, odd() in bit 7
  unsigned lowest_bit() const {
    return word & 0x1F;
  }  // index of T's lowest set bit + 1, 0 when T is 0
  unsigned t_low() const { return (word >> 5) & 3; }  // T & 3
  bool odd() const { return (word >> 7) & 1; }
};

inline EnvelopeChances envelope_chances(uint32_t timer, bool odd) {
  const uint32_t lowest = timer ? static_cast<uint32_t>(__builtin_ctz(timer)) + 1 : 0;
  return {lowest | (timer & 3) << 5 | static_cast<uint32_t>(odd) << 7};
}

inline constexpr uint8_t FAST_RATE_TABLE[4][4] = {
    {0, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 1, 0}, {1, 1, 1, 0}};

// Envelope steps that rate `rate` takes at chances `c`: 0, 1, 2 or 4.
inline unsigned envelope_steps(unsigned rate, EnvelopeChances c) {
  const unsigned hi = rate >> 2;
  const unsigned lo = rate & 3;
  if (hi < 12) {
    if (hi == 0 || c.odd() || c.lowest_bit() == 0) return 0;
    const unsigned z = c.lowest_bit() + hi;
    return z == 12 || (z == 13 && (lo & 2)) || (z == 14 && (lo & 1));
  }
  const unsigned extra = FAST_RATE_TABLE[lo][c.t_low()];
  switch (hi) {
    case 12: return c.odd() ? extra : 1;
    case 13: return 1 + extra;
    case 14: return 2 + 2 * extra;
    default: return 4;
  }
}

}  // namespace chip

#endif
