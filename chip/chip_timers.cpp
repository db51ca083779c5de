// Timer counting, register 0x04 and the status byte of the OPL2.
#include "chip/chip_timers.h"

#include "chip/slots.h"

namespace chip {

void ChipTimers::reset() { *this = ChipTimers{}; }

bool ChipTimers::control(uint8_t v) {
  if (field(TIMER_FLAG_RESET, v)) {
    // Only the flags are cleared: masks and start bits stay as they were.
    flags_ = 0;
    return false;
  }
  mask1_ = field(TIMER1_MASK, v);
  mask2_ = field(TIMER2_MASK, v);
  // A start loads the preset; a timer already running keeps counting.
  const bool starts1 = field(TIMER1_START, v) && !run1_;
  if (starts1) {
    counter1_ = preset1_;
    reload1_ = false;
  }
  if (field(TIMER2_START, v) && !run2_) counter2_ = preset2_;
  run1_ = field(TIMER1_START, v);
  run2_ = field(TIMER2_START, v);
  return starts1;
}

void ChipTimers::set_fast(bool on) {
  const bool was = fast_ == Fast::starting || fast_ == Fast::on;
  if (on && !was) fast_ = Fast::starting;
  if (!on && was) fast_ = Fast::ending;
}

unsigned ChipTimers::fast_counts(unsigned usual) {
  switch (fast_) {
    case Fast::starting: fast_ = Fast::on; return usual + 2;
    case Fast::on: return 2;
    case Fast::ending:
      if (!usual) return 0;
      fast_ = Fast::off;
      return 0;
    case Fast::off: break;
  }
  return usual;
}

bool ChipTimers::count1() {
  if (++counter1_ <= 0xFF) return false;
  reload1_ = true;
  if (!mask1_) flags_ |= STATUS_TIMER1;
  return true;
}

void ChipTimers::count2() {
  if (++counter2_ > 0xFF) {
    counter2_ = preset2_;
    if (!mask2_) flags_ |= STATUS_TIMER2;
  }
}

uint8_t ChipTimers::status() const {
  return static_cast<uint8_t>(flags_ | (flags_ ? STATUS_IRQ : 0) | STATUS_FIXED_BITS);
}

}  // namespace chip
