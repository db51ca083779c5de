// The far address of the assembly interrupt entry timer_isr: its offset in
// the program's one segment, and that segment.
#include "platform/platform.h"

extern "C" void timer_isr();

FarVector platform_timer_isr_vector() {
  uint16_t segment;
  asm("movw %%cs, %0" : "=r"(segment));
  return FarVector{static_cast<uint16_t>(reinterpret_cast<uintptr_t>(&timer_isr)), segment};
}
