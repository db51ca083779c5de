// Benchmark baseline: the chip core as it was before it was made
// sample-exact, kept unchanged apart from its namespace.
// Phase increments and vibrato of the OPL2 phase generator.
#include "bench/chip_baseline/phase_generator.h"

namespace opl2_baseline {

uint32_t phase_increment(unsigned fnum, unsigned block, unsigned multiple_x2) {
  // The block shifts the F-number up, one bit is lost, and the multiple
  // (kept doubled so that 1/2 is a whole number) scales the result.
  const uint32_t base = (static_cast<uint32_t>(fnum) << block) >> 1;
  return (base * multiple_x2) >> 1;
}

int vibrato_offset(unsigned fnum, unsigned position, bool deep) {
  int delta = static_cast<int>(fnum >> 7);
  if (!deep) delta >>= 1;
  // Positions 0-7: 0, +d/2, +d, +d/2, 0, -d/2, -d, -d/2.
  int offset;
  switch (position & 3) {
    case 0: offset = 0; break;
    case 2: offset = delta; break;
    default: offset = delta >> 1; break;
  }
  return (position & 4) ? -offset : offset;
}

}  // namespace opl2_baseline
