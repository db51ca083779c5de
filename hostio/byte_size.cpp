// Sizes for messages.
#include "hostio/byte_size.h"

#include <cstdio>

namespace hostio {

// Climbs from bytes by factors of 1024, stopping at GiB, then prints a whole count or one rounded
// decimal.
std::string byte_size_text(uint64_t bytes) {
  static const char* const units[] = {"KiB", "MiB", "GiB"};
  int unit = -1;
  uint64_t scale = 1;
  while (unit < 2 && bytes >= scale * 1024) {
    scale *= 1024;
    ++unit;
  }
  if (unit < 0) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
  char text[32];
  // 2048 divides evenly and gives "2 KiB"; 1536 leaves 512 over and gives "1.5 KiB".
  if (bytes % scale == 0) {
    std::snprintf(text, sizeof text, "%llu %s", (unsigned long long)(bytes / scale), units[unit]);
  } else {
    std::snprintf(text, sizeof text, "%.1f %s", double(bytes) / double(scale), units[unit]);
  }
  return text;
}

}  // namespace hostio
