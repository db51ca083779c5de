// Loading the song file whole into one heap buffer, used in place for as
// long as the program stays resident.
#include "platform/platform.h"
#include "platform/platform_memory.h"
#include "player/startup.h"

// The heap's size fits a 16-bit length, so a size that loads never loads
// truncated.
static_assert(PLATFORM_HEAP_SIZE <= 0xFFFF, "a loaded song's size is 16 bits");

uint8_t* song_load(const char* path, uint16_t* size) {
  const int16_t file = platform_file_open(path);
  if (file < 0) {
    return nullptr;
  }
  const int32_t length = platform_file_length(file);
  if (length < 0 || !song_size_loads(uint32_t(length))) {
    platform_file_close(file);
    return nullptr;
  }
  const uint16_t bytes = static_cast<uint16_t>(length);
  uint8_t* buffer = static_cast<uint8_t*>(platform_alloc(bytes));
  if (!buffer) {
    platform_file_close(file);
    return nullptr;
  }
  if (platform_file_read(file, buffer, bytes) != bytes) {
    platform_file_close(file);
    return nullptr;
  }
  platform_file_close(file);
  *size = bytes;
  return buffer;
}
