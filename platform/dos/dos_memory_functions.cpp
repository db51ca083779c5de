// memcpy, memmove, memset and memcmp: the compiler may call them for
// copies and clears even in freestanding code. The string instructions
// keep the compiler from turning the bodies into calls of themselves.
#include <stddef.h>
#include <stdint.h>

extern "C" {

void* memcpy(void* dest, const void* src, size_t count) {
  void* d = dest;
  asm volatile("rep movsb" : "+D"(d), "+S"(src), "+c"(count) : : "memory");
  return dest;
}

void* memmove(void* dest, const void* src, size_t count) {
  if (dest <= src || static_cast<const char*>(src) + count <= dest) return memcpy(dest, src, count);
  // Overlapping with the destination above: copy from the top down.
  void* d = static_cast<char*>(dest) + count - 1;
  const void* s = static_cast<const char*>(src) + count - 1;
  asm volatile("std\n\trep movsb\n\tcld" : "+D"(d), "+S"(s), "+c"(count) : : "memory");
  return dest;
}

void* memset(void* dest, int value, size_t count) {
  void* d = dest;
  asm volatile("rep stosb" : "+D"(d), "+c"(count) : "a"(value) : "memory");
  return dest;
}

int memcmp(const void* a, const void* b, size_t count) {
  const unsigned char* x = static_cast<const unsigned char*>(a);
  const unsigned char* y = static_cast<const unsigned char*>(b);
  for (size_t i = 0; i < count; ++i) {
    if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
  }
  return 0;
}
}
