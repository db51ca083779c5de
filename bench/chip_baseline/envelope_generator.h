// Benchmark baseline: the chip core as it was before it was made
// sample-exact, kept unchanged apart from its namespace.
// The OPL2 envelope generator: attack, decay, sustain and release of one
// operator's 9-bit attenuation, stepped by a chip-wide sample counter.
#ifndef CHIP_BASELINE_ENVELOPE_GENERATOR_H
#define CHIP_BASELINE_ENVELOPE_GENERATOR_H

#include <cstdint>

#include "bench/chip_baseline/operator_state.h"
#include "bench/chip_baseline/operator_tables.h"

namespace opl2_baseline {

// Effective rate 0-63 of a 4-bit rate register value: 4 * rate plus the
// key-scale offset, which is the octave index (block * 2 + the note-select
// bit) when the operator's key-scale-rate bit is set and a quarter of it
// otherwise. A rate of 0 never moves.
unsigned effective_rate(unsigned rate, unsigned key_scale_index, bool ksr);

// Octave index 0-15 from block and F-number: the key-scale rate input.
unsigned key_scale_index(unsigned fnum, unsigned block, bool note_select);

namespace envelope_detail {

// Which of 8 consecutive chances a rate with low bits 0-3 takes: 4, 5, 6
// or 7 of them.
inline constexpr uint8_t STEP_PATTERN[4][8] = {
    {1, 0, 1, 0, 1, 0, 1, 0},
    {1, 0, 1, 0, 1, 1, 1, 0},
    {1, 1, 1, 0, 1, 1, 1, 0},
    {1, 1, 1, 1, 1, 1, 1, 0},
};
// For the fast rates that move every sample: on which of 8 samples the
// step is doubled, 0, 2, 4 or 6 of them.
inline constexpr uint8_t DOUBLE_PATTERN[4][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0, 1, 0, 0, 0, 1, 0, 0},
    {0, 1, 0, 1, 0, 1, 0, 1},
    {0, 1, 1, 1, 0, 1, 1, 1},
};

}  // namespace envelope_detail

// Attenuation steps that an envelope of effective rate `rate` moves on the
// sample numbered `counter`. Rates double every 4; the two low bits of the
// rate add a quarter each (so 4n+1 is 1.25 times as fast as 4n).
inline unsigned envelope_increment(unsigned rate, uint32_t counter) {
  const unsigned hi = rate >> 2;
  const unsigned lo = rate & 3;
  if (hi == 0) return 0;
  if (hi < 13) {
    // A chance every 2^(12 - hi) samples; 4n moves one step per
    // 2^(13 - hi) samples on average.
    const unsigned shift = 12 - hi;
    if (counter & ((1u << shift) - 1)) return 0;
    return envelope_detail::STEP_PATTERN[lo][(counter >> shift) & 7];
  }
  // Rates 60-63 all move 4 steps a sample: the low bits no longer count.
  if (hi >= 15) return 4;
  const unsigned base = 1u << (hi - 13);
  return base + (envelope_detail::DOUBLE_PATTERN[lo][counter & 7] ? base : 0);
}

// Key-scale-level attenuation in 0.1875 dB steps.
unsigned key_scale_level(unsigned fnum, unsigned block, unsigned ksl);

// Key-on and key-off edges.
void envelope_key_on(OperatorState& op);
void envelope_key_off(OperatorState& op);

// Whether the envelope has come to rest: held at the sustain level, or
// fully released. Only a key edge or a register write moves it again.
inline bool envelope_at_rest(const OperatorState& op) {
  if (op.stage == EnvelopeStage::sustain) {
    return op.sustaining || op.attenuation >= ENVELOPE_MAX;
  }
  return op.stage == EnvelopeStage::release && op.attenuation >= ENVELOPE_MAX;
}

// One sample of the envelope.
inline void envelope_step(OperatorState& op, uint32_t counter) {
  switch (op.stage) {
    case EnvelopeStage::attack: {
      const unsigned inc = envelope_increment(op.rate_attack, counter);
      if (inc) {
        // The attack is exponential: each step closes an eighth of the
        // remaining distance to zero per unit of increment, and always at
        // least one step.
        int a = op.attenuation;
        a += ((-a - 1) * static_cast<int>(inc)) >> 3;
        if (a <= 0) {
          a = 0;
          op.stage = EnvelopeStage::decay;
        }
        op.attenuation = static_cast<uint16_t>(a);
      }
      break;
    }
    case EnvelopeStage::decay: {
      if (op.attenuation >= op.sustain_level) {
        op.stage = EnvelopeStage::sustain;
        break;
      }
      unsigned a = op.attenuation + envelope_increment(op.rate_decay, counter);
      if (a >= op.sustain_level) {
        a = op.sustain_level;
        op.stage = EnvelopeStage::sustain;
      }
      op.attenuation = static_cast<uint16_t>(a);
      break;
    }
    case EnvelopeStage::sustain:
      // A sustaining envelope holds; a percussive one fades on at the
      // release rate while the key is still down.
      if (op.sustaining) break;
      [[fallthrough]];
    case EnvelopeStage::release: {
      if (op.attenuation >= ENVELOPE_MAX) break;
      unsigned a = op.attenuation + envelope_increment(op.rate_release, counter);
      op.attenuation = static_cast<uint16_t>(a > ENVELOPE_MAX ? ENVELOPE_MAX : a);
      break;
    }
  }
}

}  // namespace opl2_baseline

#endif
