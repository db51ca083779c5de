// OPL2 register access: one register write with the chip's fixed waits,
// the status read, a busy wait on the BIOS tick count, and detection of the
// chip by letting its timer 1 run out.
#include "fmdriver/fm_driver.h"
#include "platform/platform.h"

namespace {

using opl2map::weight;

// Timer registers and the values detection writes to them.
enum : uint8_t {
  REG_TIMER1 = opl2map::REG_TIMER1,
  REG_TIMER_CONTROL = opl2map::REG_TIMER_CONTROL,
  TIMER1_FIRST_STEP = 0xFF,  // runs out on its first 80 us step
  TIMERS_MASKED = weight(opl2map::TIMER1_MASK) | weight(opl2map::TIMER2_MASK),  // and stopped
  TIMERS_RESET_FLAGS = weight(opl2map::TIMER_FLAG_RESET),  // clears the status flags
  TIMER1_START = weight(opl2map::TIMER2_MASK) | weight(opl2map::TIMER1_START),  // timer 2 masked
  DETECT_WAIT_TICKS = 80,  // BIOS ticks, about 4.4 s
};

// Status flags before and after timer 1 has run out, for a chip that works.
enum : uint8_t {
  STATUS_IDLE = 0x00,
  STATUS_TIMER1_EXPIRED = FM_STATUS_IRQ | FM_STATUS_TIMER1,
};

void read_status_times(uint16_t count) {
  for (uint16_t i = 0; i < count; ++i) {
    platform_port_in(OPL_ADDRESS_PORT);
  }
}

}  // namespace

void fm_write(uint16_t reg, uint16_t value) {
  platform_port_out(OPL_ADDRESS_PORT, static_cast<uint8_t>(reg));
  read_status_times(FM_ADDRESS_WAIT_READS);
  platform_port_out(OPL_DATA_PORT, static_cast<uint8_t>(value));
  read_status_times(FM_DATA_WAIT_READS);
}

uint16_t fm_status() { return platform_port_in(OPL_ADDRESS_PORT); }

void fm_delay(int32_t ticks) {
  if (ticks == 0) {
    return;
  }
  // Wrapping addition, as the 32-bit register arithmetic does.
  const int32_t target =
      static_cast<int32_t>(static_cast<uint32_t>(platform_clock()) + static_cast<uint32_t>(ticks));
  while (platform_clock() < target) {
  }
}

uint16_t fm_detect() {
  fm_write(REG_TIMER_CONTROL, TIMERS_MASKED);
  fm_write(REG_TIMER_CONTROL, TIMERS_RESET_FLAGS);
  const uint16_t before = fm_status();
  fm_write(REG_TIMER1, TIMER1_FIRST_STEP);
  fm_write(REG_TIMER_CONTROL, TIMER1_START);
  fm_delay(DETECT_WAIT_TICKS);
  const uint16_t after = fm_status();
  fm_write(REG_TIMER_CONTROL, TIMERS_MASKED);
  fm_write(REG_TIMER_CONTROL, TIMERS_RESET_FLAGS);
  return (before & FM_STATUS_FLAGS) == STATUS_IDLE &&
                 (after & FM_STATUS_FLAGS) == STATUS_TIMER1_EXPIRED
             ? 1
             : 0;
}
