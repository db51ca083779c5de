// Reading memory outside the program's segment. FS is saved and put back,
// since the converter's score accessor keeps its own segment there.
#include "platform/dos/dos_services.h"

uint8_t dos_far_byte(uint16_t segment, uint16_t offset) {
  uint8_t value;
  asm volatile("pushw %%fs\n\tmovw %w1, %%fs\n\tmovb %%fs:(%k2), %0\n\tpopw %%fs"
               : "=q"(value)
               : "r"(segment), "r"(static_cast<uint32_t>(offset))
               : "memory");
  return value;
}
