// Envelope arithmetic of the OPL2: rates and key scaling.
#include "chip/envelope_generator.h"

#include "chip/operator_tables.h"

namespace chip {

unsigned effective_rate(unsigned rate, unsigned key_scale_index, bool ksr) {
  if (rate == 0) return 0;
  const unsigned r = rate * 4 + (ksr ? key_scale_index : key_scale_index >> 2);
  // Rate 15 with ksr and index 15 gives 75; the cap keeps it within the 64-entry chance table.
  return r > 63 ? 63 : r;
}

unsigned key_scale_index(unsigned fnum, unsigned block, bool note_select) {
  const unsigned bit = note_select ? (fnum >> 8) & 1 : (fnum >> 9) & 1;
  return block * 2 + bit;
}

unsigned key_scale_level(unsigned fnum, unsigned block, unsigned ksl) {
  if (ksl == 0) return 0;
  // Signed because low blocks can go below zero: F-number 0x200 gives 192 at block 7, 96 at block
  // 4, -32 at block 0.
  const int full = KSL_BLOCK7[fnum >> 6] - 32 * (7 - static_cast<int>(block));
  if (full <= 0) return 0;
  return static_cast<unsigned>(full) >> KSL_SHIFT[ksl];
}

}  // namespace chip
