// Binary file access through DOS handles (INT 21h functions 3Dh open,
// 3Ch create, 42h seek, 3Fh read, 40h write, 3Eh close, 4400h device
// information, 60h the qualified name): the platform seam's read-only
// files, and the writing and positioned reads that the converter needs.
// DOS reports a failure with the carry flag set and an error code in AX.
#include "platform/dos/dos_services.h"
#include "platform/platform.h"

int16_t platform_file_open(const char* path) {
  uint16_t ax = 0x3D00;  // open, read access
  uint8_t failed;
  asm volatile("int $0x21\n\tsetc %1" : "+a"(ax), "=qm"(failed) : "d"(path) : "cc", "memory");
  return failed ? -1 : static_cast<int16_t>(ax);
}

namespace {

// Moves the file position to `offset` from the origin (0 start, 2 end)
// and returns the new position, or -1.
int32_t seek(int16_t handle, uint8_t origin, uint32_t offset = 0) {
  uint16_t ax = static_cast<uint16_t>(0x4200 | origin);
  uint16_t dx = static_cast<uint16_t>(offset);
  uint8_t failed;
  asm volatile("int $0x21\n\tsetc %2"
               : "+a"(ax), "+d"(dx), "=qm"(failed)
               : "b"(handle), "c"(static_cast<uint16_t>(offset >> 16))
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

int16_t dos_file_create(const char* path) {
  uint16_t ax = 0x3C00;
  uint8_t failed;
  asm volatile("int $0x21\n\tsetc %1"
               : "+a"(ax), "=qm"(failed)
               : "c"(static_cast<uint16_t>(0)), "d"(path)
               : "cc", "memory");
  return failed ? -1 : static_cast<int16_t>(ax);
}

bool dos_file_write(int16_t handle, const void* bytes, uint16_t count) {
  if (count == 0) return true;  // a write of 0 bytes would truncate the file
  uint16_t ax = 0x4000;
  uint8_t failed;
  asm volatile("int $0x21\n\tsetc %1"
               : "+a"(ax), "=qm"(failed)
               : "b"(handle), "c"(count), "d"(bytes)
               : "cc", "memory");
  return !failed && ax == count;
}

bool dos_file_close_checked(int16_t handle) {
  uint16_t ax = 0x3E00;
  uint8_t failed;
  asm volatile("int $0x21\n\tsetc %1" : "+a"(ax), "=qm"(failed) : "b"(handle) : "cc", "memory");
  return !failed;
}

bool dos_file_seek(int16_t handle, uint32_t position) {
  return seek(handle, 0, position) == static_cast<int32_t>(position);
}

bool dos_handle_is_device(int16_t handle) {
  uint16_t ax = 0x4400;
  uint16_t dx = 0;
  uint8_t failed;
  asm volatile("int $0x21\n\tsetc %2"
               : "+a"(ax), "+d"(dx), "=qm"(failed)
               : "b"(handle)
               : "cc", "memory");
  return failed || (dx & 0x80) != 0;
}

uint16_t dos_file_read_to_segment(int16_t handle, uint16_t segment, uint16_t count) {
  uint16_t ax = 0x3F00;
  uint8_t failed;
  // DS points at the block only for the call: nothing in between touches
  // the program's data.
  asm volatile("pushw %%ds\n\tmovw %w3, %%ds\n\tint $0x21\n\tpopw %%ds\n\tsetc %1"
               : "+a"(ax), "=qm"(failed)
               : "b"(handle), "r"(segment), "c"(count), "d"(static_cast<uint16_t>(0))
               : "cc", "memory");
  return failed ? 0 : ax;
}

bool dos_true_name(const char* path, char* name) {
  uint16_t ax = 0x6000;
  uint8_t failed;
  asm volatile("int $0x21\n\tsetc %1"
               : "+a"(ax), "=qm"(failed)
               : "S"(path), "D"(name)
               : "cc", "memory");
  return !failed;
}
