// A rendered file read back whole through libsndfile.
#include "tests/support/sound_reader.h"

#include <sndfile.h>

namespace audio_test {

// Opens a sound file and copies its properties, title and samples into a Sound, which keeps its
// defaults when opening fails.
Sound read_sound(const std::string& path) {
  Sound sound;
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) return sound;
  sound.rate = info.samplerate;
  sound.format = info.format;
  const char* title = sf_get_string(f, SF_STR_TITLE);
  sound.title = title ? title : "";
  // A frame holds one sample per channel, so 100 stereo frames need 200 shorts.
  sound.samples.resize(size_t(info.frames) * size_t(info.channels));
  sf_read_short(f, sound.samples.data(), sf_count_t(sound.samples.size()));
  sf_close(f);
  return sound;
}

}  // namespace audio_test
