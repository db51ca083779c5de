// Ending the program: an ordinary exit (INT 21h function 4Ch), or
// terminate and stay resident (function 31h).
#include "platform/dos/dos_runtime.h"
#include "platform/platform.h"

extern "C" {
uint16_t dos_main_entry_sp;
}

void platform_exit(uint8_t status) {
  asm volatile("int $0x21" : : "a"(static_cast<uint16_t>(0x4C00 | status)) : "memory");
  __builtin_unreachable();
}

// The size kept is counted in paragraphs from the program segment prefix:
// the stack segment's distance from it plus the stack pointer at main's
// entry, divided by 16. That keeps the code, the data, the heap with the
// song and the stack below main's frame; the interrupt entry's own stack
// lies in the data. The run-time takes over no interrupt vector, so there
// is none to put back first.
void platform_stay_resident(uint8_t status) {
  uint16_t psp;
  uint16_t stack_segment;
  asm volatile("int $0x21" : "=b"(psp) : "a"(static_cast<uint16_t>(0x6200)) : "memory");
  asm("movw %%ss, %0" : "=r"(stack_segment));
  uint16_t paragraphs = static_cast<uint16_t>(stack_segment - psp + dos_main_entry_sp / 16);
  asm volatile("int $0x21"
               :
               : "a"(static_cast<uint16_t>(0x3100 | status)), "d"(paragraphs)
               : "memory");
  __builtin_unreachable();
}
