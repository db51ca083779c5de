// The one heap: the PLATFORM_HEAP_SIZE bytes that the linker script lays between the
// static data and the stack. Buffers are handed out front to back and
// never given back; the player allocates one, for the song.
#include "platform/platform.h"

extern "C" char __heap_start[];
extern "C" char __heap_end[];

namespace {

uint16_t heap_used;

}  // namespace

// An empty request gets no buffer, as a request that does not fit.
void* platform_alloc(uint16_t size) {
  uint16_t heap_size = static_cast<uint16_t>(__heap_end - __heap_start);
  if (size == 0 || size > heap_size - heap_used) return nullptr;
  void* buffer = __heap_start + heap_used;
  heap_used = static_cast<uint16_t>(heap_used + size);
  return buffer;
}
