// Benchmark baseline: the chip core as it was before it was made
// sample-exact, kept unchanged apart from its namespace.
// Envelope arithmetic of the OPL2: rates, key scaling, the four stages.
#include "bench/chip_baseline/envelope_generator.h"

#include "bench/chip_baseline/operator_tables.h"

namespace opl2_baseline {

unsigned effective_rate(unsigned rate, unsigned key_scale_index, bool ksr) {
  if (rate == 0) return 0;
  const unsigned r = rate * 4 + (ksr ? key_scale_index : key_scale_index >> 2);
  return r > 63 ? 63 : r;
}

unsigned key_scale_index(unsigned fnum, unsigned block, bool note_select) {
  const unsigned bit = note_select ? (fnum >> 8) & 1 : (fnum >> 9) & 1;
  return block * 2 + bit;
}

unsigned key_scale_level(unsigned fnum, unsigned block, unsigned ksl) {
  if (ksl == 0) return 0;
  const int full = KSL_BLOCK7[fnum >> 6] - 32 * (7 - static_cast<int>(block));
  if (full <= 0) return 0;
  return static_cast<unsigned>(full) >> KSL_SHIFT[ksl];
}

void envelope_key_on(OperatorState& op) {
  op.stage = EnvelopeStage::attack;
  // The fastest attack rates jump straight to full level.
  if (op.rate_attack >= 60) {
    op.attenuation = 0;
    op.stage = EnvelopeStage::decay;
  }
}

void envelope_key_off(OperatorState& op) { op.stage = EnvelopeStage::release; }

}  // namespace opl2_baseline
