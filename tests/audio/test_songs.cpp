// Song images and temporary folders for the audio tests.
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

Bytes note(uint8_t voice, uint8_t number, uint16_t duration) {
  return {EV_NOTE, voice, number, uint8_t(duration), uint8_t(duration >> 8)};
}
Bytes instrument(uint8_t voice, uint8_t index) { return {EV_INSTRUMENT, voice, index}; }
Bytes wait(uint16_t ticks) { return {EV_WAIT, uint8_t(ticks), uint8_t(ticks >> 8)}; }
Bytes end() { return {EV_END}; }

Bytes song_image(uint8_t rhythm, const std::vector<InstrumentRecord>& instruments, const std::vector<Bytes>& events) {
  Bytes image{rhythm, uint8_t(instruments.size())};
  for (const InstrumentRecord& r : instruments) {
    const auto* p = reinterpret_cast<const uint8_t*>(&r);
    for (size_t i = 0; i < sizeof r; ++i) image.push_back(p[i]);
  }
  for (const Bytes& e : events)
    for (uint8_t b : e) image.push_back(b);
  return image;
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
