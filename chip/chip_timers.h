// The OPL2's two interval timers and the status byte they drive. Timer 1
// counts in 80 us steps (4 samples), timer 2 in 320 us steps (16 samples);
// each counts up from its preset and, on passing 0xFF, raises its flag
// unless masked and counts on from its preset again.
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
  // A write to register 0x04; true when it starts timer 1, which loads
  // its preset for the next sample.
  bool control(uint8_t v);
  // Test bit 1 of register 0x01: timer 1 counts twice every sample.
  void set_fast(bool on);
  // Called once per chip sample, after it, with the chip's sample number;
  // true when timer 1 loads its preset in the next sample.
  bool tick(uint64_t sample) {
    if (!(run1_ | run2_ | reload1_)) return false;
    // Timer 1 takes its preset a sample after it runs out.
    if (reload1_) {
      reload1_ = false;
      counter1_ = preset1_;
    }
    bool loads = false;
    // Timer 1 counts on the last sample of each group of four.
    unsigned counts = run1_ && sample % TIMER1_SAMPLES == TIMER1_SAMPLES - 1;
    if (fast_ != Fast::off && run1_) counts = fast_counts(counts);
    for (; counts && !loads; --counts) loads = count1();
    if (run2_ && sample % TIMER2_SAMPLES == 0) count2();
    return loads;
  }
  // Status byte: interrupt request, timer 1 and timer 2 flags.
  uint8_t status() const;

 private:
  bool count1();
  void count2();
  // Timer 1's counts in a sample under test bit 1, from the usual ones.
  unsigned fast_counts(unsigned usual);

  // Test bit 1: off; set in this sample (its usual count is made as well);
  // set; cleared (the next usual count is not made).
  enum class Fast : uint8_t { off, starting, on, ending };
  Fast fast_ = Fast::off;

  uint8_t preset1_ = 0, preset2_ = 0;
  uint16_t counter1_ = 0, counter2_ = 0;
  bool reload1_ = false;
  bool run1_ = false, run2_ = false;
  bool mask1_ = false, mask2_ = false;
  uint8_t flags_ = 0;
};

}  // namespace chip

#endif
