// Read-only binary file access through DOS handles (INT 21h functions
// 3Dh open, 42h seek, 3Fh read, 3Eh close). DOS reports a failure with the
// carry flag set and an error code in AX.
#include "platform/platform.h"

int16_t platform_file_open(const char* path) {
  uint16_t ax = 0x3D00;  // open, read access
  uint8_t failed;
  asm volatile("int $0x21\n\tsetc %1" : "+a"(ax), "=qm"(failed) : "d"(path) : "cc", "memory");
  return failed ? -1 : static_cast<int16_t>(ax);
}

namespace {

// Moves the file position (origin 0 start, 2 end) and returns the new
// position, or -1.
int32_t seek(int16_t handle, uint8_t origin) {
  uint16_t ax = static_cast<uint16_t>(0x4200 | origin);
  uint16_t dx = 0;
  uint8_t failed;
  asm volatile("int $0x21\n\tsetc %2"
               : "+a"(ax), "+d"(dx), "=qm"(failed)
               : "b"(handle), "c"(static_cast<uint16_t>(0))
               : "cc", "memory");
  if (failed) return -1;
  return static_cast<int32_t>((static_cast<uint32_t>(dx) << 16) | ax);
}

}  // namespace

int32_t platform_file_length(int16_t handle) {
  int32_t length = seek(handle, 2);
  if (seek(handle, 0) != 0) return -1;
  return length;
}

uint16_t platform_file_read(int16_t handle, void* buffer, uint16_t count) {
  uint16_t ax = 0x3F00;
  uint8_t failed;
  asm volatile("int $0x21\n\tsetc %1"
               : "+a"(ax), "=qm"(failed)
               : "b"(handle), "c"(count), "d"(buffer)
               : "cc", "memory");
  return failed ? 0 : ax;
}

void platform_file_close(int16_t handle) {
  uint16_t ax = 0x3E00;
  asm volatile("int $0x21" : "+a"(ax) : "b"(handle) : "cc", "memory");
}
