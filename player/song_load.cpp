// Loading the song file whole into one heap buffer, used in place for as
// long as the program stays resident.
#include "platform/platform.h"
#include "player/startup.h"

namespace {
// The longest file a 16-bit length can describe.
constexpr int32_t LONGEST_FILE = 0xFFFF;
}  // namespace

uint8_t* song_load(const char* path, uint16_t* size) {
  const int16_t file = platform_file_open(path);
  if (file < 0) {
    return nullptr;
  }
  const int32_t length = platform_file_length(file);
  // An empty file gets no buffer; one whose length does not fit 16 bits
  // would load truncated.
  if (length <= 0 || length > LONGEST_FILE) {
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
