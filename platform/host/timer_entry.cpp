// The host's timer interrupt entry. On a PC this is the assembly stub
// that saves registers and loads the data segment; here the simulated
// machine calls it as an INT 1Ch handler, and it calls the registered
// handler, then the handler to chain to when that says so.
#include "platform/host/host_platform.h"

namespace {

TimerHandler timer_handler_fn = nullptr;
const FarVector* timer_chain = nullptr;

void timer_isr() {
  if (timer_handler_fn && timer_handler_fn() && timer_chain) {
    host::call_as_interrupt(*timer_chain);
  }
}

}  // namespace

void platform_set_timer_handler(TimerHandler handler, const FarVector* chain) {
  timer_handler_fn = handler;
  timer_chain = chain;
}

FarVector platform_timer_isr_vector() { return host::handler_vector(timer_isr); }
