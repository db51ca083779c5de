// clock(): BIOS timer ticks since the program started. The BIOS counts
// them in the double word at 0040:006C and sets it back to 0 at midnight,
// after 0x1800B0 ticks.
#include "platform/dos/dos_runtime.h"
#include "platform/platform.h"

namespace {

constexpr int32_t ticks_per_day = 0x1800B0;

int32_t start_ticks;

int32_t bios_ticks() {
  int32_t ticks;
  // The double word is read in one access, so an interrupt cannot fall
  // between its two halves. FS is free in the compiled code.
  asm volatile(
      "pushw %%fs\n\t"
      "movw $0x40, %%ax\n\t"
      "movw %%ax, %%fs\n\t"
      "movl %%fs:0x6c, %%eax\n\t"
      "popw %%fs"
      : "=a"(ticks)
      :
      : "memory");
  return ticks;
}

}  // namespace

extern "C" void dos_runtime_start() { start_ticks = bios_ticks(); }

int32_t platform_clock() {
  int32_t elapsed = bios_ticks() - start_ticks;
  if (elapsed < 0) elapsed += ticks_per_day;
  return elapsed;
}
