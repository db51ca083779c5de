// The audio tests' instrument and temporary folders; the tests build their
// song images with song_writer.h.
#ifndef TESTS_AUDIO_TEST_SONGS_H
#define TESTS_AUDIO_TEST_SONGS_H

#include <cstdint>
#include <string>
#include <vector>

#include "song_writer.h"

namespace audio_test {

using Bytes = std::vector<uint8_t>;

// A sustained, nearly pure sine: the modulator fully attenuated, the
// carrier at multiple 1, full level, instant attack, no decay, and a fast
// release so that notes end cleanly.
InstrumentRecord sine_instrument();

// A fresh folder under the system's temporary folder, removed with all it
// holds when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

void write_bytes(const std::string& path, const Bytes& bytes);
Bytes read_bytes(const std::string& path);

}  // namespace audio_test

#endif
