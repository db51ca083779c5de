// The timer hook: installing and removing the INT 1Ch hook, the timer
// rate, and the per-interrupt work with its chaining count.
#include "player/timer_hook.h"

#include "player/sequencer.h"

TimerState timer_state;

uint16_t timer_handler() {
  song_tick();
  ++timer_state.chain_count;
  if (timer_state.chain_count >= timer_state.timer_speed) {
    timer_state.chain_count = 0;
    return 1;
  }
  return 0;
}

namespace {

// Timer input periods per interrupt at the BIOS rate (written as 0).
constexpr int32_t STANDARD_DIVISOR = 65536;

void program_timer(uint16_t divisor) {
  platform_disable_interrupts();
  platform_port_out(TIMER_CONTROL_PORT, TIMER_CONTROL_WORD);
  platform_port_out(TIMER_COUNTER_PORT, static_cast<uint8_t>(divisor));
  platform_port_out(TIMER_COUNTER_PORT, static_cast<uint8_t>(divisor >> 8));
  platform_enable_interrupts();
}

}  // namespace

void timer_install(int16_t speed) {
  timer_state.timer_speed = speed;
  // Speeds below 1 have no meaning as a factor; they leave the rate alone
  // rather than divide by zero.
  if (speed > 1) {
    program_timer(static_cast<uint16_t>(STANDARD_DIVISOR / speed));
  }
  timer_state.old_timer_vector = platform_get_vector(USER_TIMER_INTERRUPT);
  platform_set_timer_handler(timer_handler, &timer_state.old_timer_vector);
  platform_set_vector(USER_TIMER_INTERRUPT, platform_timer_isr_vector());
}

void timer_remove() {
  if (timer_state.old_timer_vector.offset == 0 && timer_state.old_timer_vector.segment == 0) {
    return;
  }
  platform_set_vector(USER_TIMER_INTERRUPT, timer_state.old_timer_vector);
  if (timer_state.timer_speed > 1) {
    program_timer(0);
  }
}
