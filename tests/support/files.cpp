// Whole files in and out.
#include "tests/support/files.h"

#include <fstream>
#include <iterator>

namespace test_support {

// Reads and writes whole files in binary mode, so that no line ending is translated; the byte
// versions go through the text ones and fail the same way.
std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> read_bytes(const std::filesystem::path& path) {
  const std::string text = read_text(path);
  return std::vector<uint8_t>(text.begin(), text.end());
}

bool write_text(const std::filesystem::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  // Buffered bytes may reach the file only now, so closing before the check lets a failed flush
  // count as a failure.
  out.close();
  return bool(out);
}

bool write_bytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  const char* data = reinterpret_cast<const char*>(bytes.data());
  return write_text(path, std::string_view(data, bytes.size()));
}

}  // namespace test_support
