// Channel 0 of the simulated 8253/8254 interval timer, on ports 0x40
// (counter) and 0x43 (control word). It divides the 1,193,182 Hz timer
// input by its divisor and raises IRQ0 once per period.
//
// Control word, port 0x43:
//   xx------ channel (only 0 is simulated; others are ignored)
//   --xx---- access: 00 latch count, 01 low byte, 10 high byte, 11 low then high
//   ----xxx- mode (kept, not simulated: every mode gives one IRQ per period)
//   -------x BCD (ignored: counting is binary)
// A divisor of 0 stands for 65536. A new divisor takes effect from the
// next interrupt: the one already due keeps its time, the ones after it
// follow the new period.
#ifndef PLATFORM_HOST_PIT_H
#define PLATFORM_HOST_PIT_H

#include <cstdint>

#include "platform/host/port_bus.h"

namespace host {

class Pit final : public PortDevice {
 public:
  static constexpr uint16_t COUNTER_PORT = 0x40;
  static constexpr uint16_t CONTROL_PORT = 0x43;
  static constexpr uint32_t STANDARD_DIVISOR = 65536;

  void reset(uint64_t now);
  bool claims(uint16_t port) const override;
  void write(uint16_t port, uint8_t value, uint64_t now) override;
  uint8_t read(uint16_t port, uint64_t now) override;

  uint32_t divisor() const { return divisor_; }
  uint64_t next_due() const { return next_due_; }
  // Takes the interrupt due at next_due() and schedules the next one.
  void take_due();

 private:
  uint16_t count_at(uint64_t now) const;
  uint8_t next_count_byte(uint16_t count);

  uint32_t divisor_ = STANDARD_DIVISOR;
  uint64_t next_due_ = STANDARD_DIVISOR * PIT_CYCLES;
  uint8_t access_ = 3;
  bool high_next_ = false;  // byte flip-flop of the counter port
  uint8_t low_byte_ = 0;
  bool latched_ = false;
  uint16_t latch_ = 0;
  bool read_high_next_ = false;
};

}  // namespace host

#endif
