// Which operators the envelope generator visits in a sample. An envelope
// moves only on the chances of its stage's effective rate (a bit of the
// envelope timer, envelope_generator.h), so the chip keeps, for each value
// of the timer's lowest set bit, the slots whose rate below 48 steps on
// it, the slots whose rate is 48 or more (they step on every sample), and
// the slots to visit whatever the chances: a key edge to act on or a
// stage about to end. Slots at rest are in none of them.
#ifndef CHIP_ENVELOPE_SCHEDULE_H
#define CHIP_ENVELOPE_SCHEDULE_H

#include <cstdint>

#include "chip/envelope_generator.h"
#include "chip/slots.h"

namespace chip {

// For each effective rate below 48, the values of (index of the timer's
// lowest set bit) + 1 on whose even samples it steps (a bit each):
// 12 - rate / 4, then 13 - rate / 4 with rate bit 1 set and 14 - rate / 4
// with bit 0.
struct ChanceTable {
  uint32_t of_rate[64];
};

constexpr ChanceTable make_chance_table() {
  ChanceTable t{};
  for (unsigned r = 4; r < FAST_RATES; ++r) {
    const unsigned hi = r >> 2;
    t.of_rate[r] = 1u << (12 - hi);
    if (r & 2) t.of_rate[r] |= 1u << (13 - hi);
    if (r & 1) t.of_rate[r] |= 1u << (14 - hi);
  }
  return t;
}

inline constexpr ChanceTable RATE_CHANCES = make_chance_table();

class EnvelopeSchedule {
 public:
  // Slot `s` steps at effective rate `rate` (0: never); `check`: visit it
  // on the next sample whatever the chances.
  void place(unsigned s, unsigned rate, bool check) {
    const uint32_t bit = 1u << s;
    check_ = check ? check_ | bit : check_ & ~bit;
    // Most calls come from a step at the same rate.
    if (rate == rate_[s]) return;
    for (uint32_t lb = RATE_CHANCES.of_rate[rate_[s]]; lb; lb &= lb - 1) {
      by_chance_[__builtin_ctz(lb)] &= ~bit;
    }
    rate_[s] = static_cast<uint8_t>(rate);
    for (uint32_t lb = RATE_CHANCES.of_rate[rate]; lb; lb &= lb - 1) {
      by_chance_[__builtin_ctz(lb)] |= bit;
    }
    fast_ = rate >= FAST_RATES ? fast_ | bit : fast_ & ~bit;
  }

  unsigned rate(unsigned s) const { return rate_[s]; }

  // The slots whose rate steps at chances `c`, and those to check.
  uint32_t stepping(EnvelopeChances c) const {
    return c.odd() || c.lowest_bit() == 0 ? fast_ : fast_ | by_chance_[c.lowest_bit()];
  }
  uint32_t checks() const { return check_; }

 private:
  uint8_t rate_[SLOTS] = {};
  uint32_t by_chance_[ENVELOPE_TIMER_BITS + 1] = {};
  uint32_t fast_ = 0;
  uint32_t check_ = 0;
};

}  // namespace chip

#endif
