// The host's interrupt entry of the timer hook. On a PC this is the
// assembly stub that saves registers and loads the data segment; here the
// simulated machine calls it as an INT 1Ch handler, and it chains to the
// previous handler when the hook says so.
#include "host_platform.h"
#include "timer_hook.h"

extern "C" void timer_isr() {
  if (timer_handler()) {
    host::call_as_interrupt(old_timer_vector);
  }
}

FarVector platform_timer_isr_vector() { return host::handler_vector(timer_isr); }
