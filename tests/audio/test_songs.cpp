// The audio tests' instrument and temporary folders.
#include "test_songs.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace audio_test {

InstrumentRecord sine_instrument() {
  InstrumentRecord r{};
  r.mod_multiple = 1;
  r.mod_attack = 15;
  r.mod_eg_type = 1;
  r.mod_release = 15;
  r.mod_level = 63;
  r.car_multiple = 1;
  r.car_attack = 15;
  r.car_eg_type = 1;
  r.car_release = 12;
  r.car_level = 0;
  r.connection = 1;
  return r;
}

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
