// The module's files; see module_files.h.
#include "web/module_files.h"

#include <fstream>
#include <iterator>

namespace web {

// Whole files pass through memory in binary mode: reading tells a file that cannot be opened
// (nullopt) from an empty one (an empty vector), and writing replaces what the path held.
std::optional<std::vector<uint8_t>> read_module_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

bool write_module_file(const char* path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(out);
}

}  // namespace web
