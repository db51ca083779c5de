// MEMINFO: reports the state of DOS memory and of the interrupt vectors,
// so that a test can compare them before and after another program ran.
//   free <paragraphs>                 largest free block, this program's
//                                     own block shrunk to what it needs
//   mcb <segment> <owner> <paragraphs> <name>   every memory block
//   vec <number> <segment>:<offset>   every interrupt vector
#include "tests/dos/programs/test_io.h"

extern "C" char __image_paragraphs[];

namespace {

void shrink_own_block() {
  uint16_t ax = 0x4A00;
  asm volatile("pushw %%es\n\tmovw %%dx, %%es\n\tint $0x21\n\tpopw %%es"
               : "+a"(ax)
               : "d"(psp_segment()),
                 "b"(static_cast<uint16_t>(reinterpret_cast<uintptr_t>(__image_paragraphs)))
               : "cc", "memory");
}

uint16_t largest_free_block() {
  uint16_t bx = 0xFFFF;
  uint16_t ax = 0x4800;
  asm volatile("int $0x21" : "+a"(ax), "+b"(bx) : : "cc", "memory");
  return bx;
}

uint16_t first_memory_block() {
  uint16_t list_segment;
  uint16_t list_offset;
  asm volatile("pushw %%es\n\tint $0x21\n\tmovw %%es, %%cx\n\tpopw %%es"
               : "=b"(list_offset), "=c"(list_segment)
               : "a"(static_cast<uint16_t>(0x5200))
               : "memory");
  return far_word(list_segment, static_cast<uint16_t>(list_offset - 2));
}

void list_memory_blocks() {
  uint16_t mcb = first_memory_block();
  for (int guard = 0; guard < 256; ++guard) {
    uint8_t kind = far_byte(mcb, 0);
    if (kind != 'M' && kind != 'Z') {
      put_text("mcb broken\n");
      return;
    }
    uint16_t size = far_word(mcb, 3);
    char name[9];
    for (uint16_t i = 0; i < 8; ++i) {
      char c = static_cast<char>(far_byte(mcb, static_cast<uint16_t>(8 + i)));
      name[i] = (c > ' ' && c < 127) ? c : '\0';
      if (name[i] == '\0') {
        name[i + 1] = '\0';
        break;
      }
    }
    name[8] = '\0';
    put_text("mcb ");
    put_hex(mcb);
    put_text(" ");
    put_hex(far_word(mcb, 1));
    put_text(" ");
    put_dec(size);
    put_text(" ");
    put_text(name[0] ? name : "-");
    put_text("\n");
    if (kind == 'Z') return;
    mcb = static_cast<uint16_t>(mcb + size + 1);
  }
}

void list_vectors() {
  for (uint16_t v = 0; v < 256; ++v) {
    put_text("vec ");
    put_hex(v);
    put_text(" ");
    put_hex(far_word(0, static_cast<uint16_t>(v * 4 + 2)));
    put_text(":");
    put_hex(far_word(0, static_cast<uint16_t>(v * 4)));
    put_text("\n");
  }
}

}  // namespace

extern "C" void meminfo_main() {
  shrink_own_block();
  put_text("free ");
  put_dec(largest_free_block());
  put_text("\n");
  list_memory_blocks();
  list_vectors();
}
