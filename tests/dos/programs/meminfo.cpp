// MEMINFO: reports the state of DOS memory and of the interrupt vectors,
// so that a test can compare them before and after another program ran.
//   free <paragraphs>                 largest free block, this program's
//                                     own block shrunk to what it needs
//   mcb <segment> <owner> <paragraphs> <name>   every memory block
//   vec <number> <segment>:<offset>   every interrupt vector
#include "platform/dos/dos_services.h"
#include "tests/dos/programs/test_io.h"

namespace {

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
  dos_shrink_to_image();
  put_text("free ");
  put_dec(dos_largest_free_block());
  put_text("\n");
  list_memory_blocks();
  list_vectors();
}
