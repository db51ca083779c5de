// The audio tests' instrument and temporary folders.
#include "test_songs.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace audio_test {

InstrumentRecord sine_instrument() { return ::sine_instrument(0, 12); }

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "scr-audio-XXXXXX").string();
  if (char* made = mkdtemp(pattern.data())) path_ = made;
}

TempDir::~TempDir() {
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

void write_bytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

Bytes read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace audio_test
