// Reading back a rendered WAV or FLAC file in the audio tests.
#ifndef TESTS_AUDIO_SOUND_READER_H
#define TESTS_AUDIO_SOUND_READER_H

#include <cstdint>
#include <string>
#include <vector>

namespace audio_test {

struct Sound {
  int rate = 0;    // 0: the file could not be read
  int format = 0;  // libsndfile's format word
  std::string title;
  std::vector<int16_t> samples;  // interleaved if more than one channel
};

Sound read_sound(const std::string& path);

}  // namespace audio_test

#endif
