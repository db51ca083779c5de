// CHAINCNT: stays resident with a counter in INT 1Ch (see
// chain_counter.h). A program hooked in front of it shows that it passes
// the interrupt on when the count goes on rising.
#include "tests/dos/programs/chain_counter.h"

extern "C" void chaincnt_main() {
  chain_counter_next = platform_get_vector(0x1C);
  uint16_t segment;
  asm("movw %%cs, %0" : "=r"(segment));
  platform_set_vector(
      chain_counter_pointer,
      FarVector{static_cast<uint16_t>(reinterpret_cast<uintptr_t>(chain_counter_block)), segment});
  platform_set_vector(
      0x1C,
      FarVector{static_cast<uint16_t>(reinterpret_cast<uintptr_t>(&chain_counter_isr)), segment});
  platform_stay_resident(0);
}
