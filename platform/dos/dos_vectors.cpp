// Interrupt vectors through DOS: INT 21h function 35h reads one into
// ES:BX, function 25h sets one from DS:DX.
#include "platform/platform.h"

FarVector platform_get_vector(uint8_t interrupt) {
  uint16_t offset;
  uint16_t segment;
  // ES is the program's own segment everywhere else: keep it so.
  asm volatile(
      "pushw %%es\n\t"
      "int $0x21\n\t"
      "movw %%es, %%cx\n\t"
      "popw %%es"
      : "=b"(offset), "=c"(segment)
      : "a"(static_cast<uint16_t>(0x3500 | interrupt))
      : "memory");
  return FarVector{offset, segment};
}

void platform_set_vector(uint8_t interrupt, FarVector handler) {
  asm volatile(
      "pushw %%ds\n\t"
      "movw %%cx, %%ds\n\t"
      "int $0x21\n\t"
      "popw %%ds"
      :
      : "a"(static_cast<uint16_t>(0x2500 | interrupt)), "d"(handler.offset), "c"(handler.segment)
      : "memory");
}
