// The OPL2's two interval timers and the status byte they drive. Timer 1
// counts in 80 us steps (4 samples), timer 2 in 320 us steps (16 samples);
// each counts up from its preset and, on passing 0xFF, reloads the preset
// and raises its flag unless masked.
#ifndef CHIP_CHIP_TIMERS_H
#define CHIP_CHIP_TIMERS_H

#include <cstdint>

namespace chip {

// Samples per count of timer 1 and timer 2.
inline constexpr unsigned TIMER1_SAMPLES = 4;
inline constexpr unsigned TIMER2_SAMPLES = 16;

class ChipTimers {
 public:
  void reset();
  void set_preset1(uint8_t v) { preset1_ = v; }
  void set_preset2(uint8_t v) { preset2_ = v; }
  // A write to register 0x04.
  void control(uint8_t v);
  // Called once per chip sample with the chip's sample number.
  void tick(uint64_t sample) {
    if (run1_ && sample % TIMER1_SAMPLES == 0) count1();
    if (run2_ && sample % TIMER2_SAMPLES == 0) count2();
  }
  // Status byte: interrupt request, timer 1 and timer 2 flags.
  uint8_t status() const;

 private:
  void count1();
  void count2();

  uint8_t preset1_ = 0, preset2_ = 0;
  uint16_t counter1_ = 0, counter2_ = 0;
  bool run1_ = false, run2_ = false;
  bool mask1_ = false, mask2_ = false;
  uint8_t flags_ = 0;
};

}  // namespace chip

#endif
