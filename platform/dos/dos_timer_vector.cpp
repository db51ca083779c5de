// The timer interrupt entry's registration and far address: the handler
// that timer_isr (timer_isr.S) calls, the vector it chains to, and the
// entry's offset in the program's one segment with that segment.
#include "platform/platform.h"

extern "C" {
void timer_isr();
// Read by timer_isr: a near handler address, and the address of the far
// vector to chain to.
TimerHandler timer_entry_handler;
const FarVector* timer_entry_chain;
}

void platform_set_timer_handler(TimerHandler handler, const FarVector* chain) {
  timer_entry_chain = chain;
  timer_entry_handler = handler;
}

FarVector platform_timer_isr_vector() {
  uint16_t segment;
  asm("movw %%cs, %0" : "=r"(segment));
  return FarVector{static_cast<uint16_t>(reinterpret_cast<uintptr_t>(&timer_isr)), segment};
}
