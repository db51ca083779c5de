// A later run handing its song to the copy that stays resident: the
// resident side fills its control block (dos_resident.h); the later run
// finds the block in the segment of the interrupt handler, copies the song
// into the buffer it names and calls its song entry.
#include "platform/dos/dos_resident.h"

#include "platform/dos/dos_runtime.h"

namespace {

const char signature[DOS_RESIDENT_SIGNATURE_SIZE] = "SCRPLAY SONGBUF";

uint16_t own_segment() {
  uint16_t segment;
  asm("movw %%cs, %0" : "=r"(segment));
  return segment;
}

uint16_t near_offset(const void* p) {
  return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p));
}

// Copies between the program's segment and any other. Nothing in the
// asm addresses the program's data while DS or ES points elsewhere.
void far_read(void* to, FarVector from, uint16_t count) {
  uint32_t si = from.offset, di = reinterpret_cast<uintptr_t>(to), cx = count;
  asm volatile("pushw %%ds\n\tmovw %w3, %%ds\n\trep movsb\n\tpopw %%ds"
               : "+S"(si), "+D"(di), "+c"(cx)
               : "r"(from.segment)
               : "memory");
}

void far_write(FarVector to, const void* from, uint16_t count) {
  uint32_t si = reinterpret_cast<uintptr_t>(from), di = to.offset, cx = count;
  asm volatile("pushw %%es\n\tmovw %w3, %%es\n\trep movsb\n\tpopw %%es"
               : "+S"(si), "+D"(di), "+c"(cx)
               : "r"(to.segment)
               : "memory");
}

}  // namespace

void platform_offer_song_buffer(uint8_t* buffer, uint16_t capacity, SongReceiver receiver) {
  const uint16_t segment = own_segment();
  dos_song_receiver = receiver;
  // The paragraph at or below main's entry: the top of what stays
  // resident of the start-up's stack.
  dos_song_entry_stack = dos_main_entry_sp & 0xFFF0u;
  DosResidentBlock& block = dos_resident_block;
  block.version = DOS_RESIDENT_VERSION;
  block.reserved = 0;
  block.buffer = FarVector{near_offset(buffer), segment};
  block.capacity = capacity;
  block.entry = FarVector{near_offset(reinterpret_cast<const void*>(&dos_song_entry)), segment};
  __builtin_memcpy(block.signature, signature, sizeof signature);
}

uint16_t platform_pass_song(uint8_t interrupt, const uint8_t* song, uint16_t size) {
  const FarVector handler = platform_get_vector(interrupt);
  DosResidentBlock found;
  far_read(&found, FarVector{near_offset(&dos_resident_block), handler.segment}, sizeof found);
  if (__builtin_memcmp(found.signature, signature, sizeof signature) != 0 ||
      found.version != DOS_RESIDENT_VERSION || size > found.capacity) {
    return 0;
  }
  platform_disable_interrupts();
  far_write(found.buffer, song, size);
  asm volatile("lcallw *%0" : : "m"(found.entry), "c"(size) : "memory", "cc");
  platform_enable_interrupts();
  return 1;
}
