// DOS memory blocks (INT 21h functions 4Ah resize, 48h allocate, 49h
// free). The program's own block starts at its program segment prefix,
// which in a .COM program is the segment in CS, DS and ES alike.
#include "platform/dos/dos_services.h"

// Paragraphs from the program segment prefix to the top of the stack
// (the linker script's figure).
extern "C" char __image_paragraphs[];

bool dos_shrink_to_image() {
  uint16_t ax = 0x4A00;
  uint8_t failed;
  asm volatile("int $0x21\n\tsetc %1"
               : "+a"(ax), "=qm"(failed)
               : "b"(static_cast<uint16_t>(reinterpret_cast<uintptr_t>(__image_paragraphs)))
               : "cc", "memory");
  return !failed;
}

uint16_t dos_alloc_block(uint16_t paragraphs) {
  uint16_t ax = 0x4800;
  uint8_t failed;
  asm volatile("int $0x21\n\tsetc %1"
               : "+a"(ax), "=qm"(failed), "+b"(paragraphs)
               :
               : "cc", "memory");
  return failed ? 0 : ax;
}

uint16_t dos_largest_free_block() {
  uint16_t bx = 0xFFFF;  // more than DOS ever has: the call fails and says what it has
  uint16_t ax = 0x4800;
  asm volatile("int $0x21" : "+a"(ax), "+b"(bx) : : "cc", "memory");
  return bx;
}

void dos_free_block(uint16_t segment) {
  uint16_t ax = 0x4900;
  asm volatile("pushw %%es\n\tmovw %w1, %%es\n\tint $0x21\n\tpopw %%es"
               : "+a"(ax)
               : "r"(segment)
               : "cc", "memory");
}
