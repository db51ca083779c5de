// Streaming rate conversion of signed 16-bit mono sound (the chip's output,
// about 49,716 Hz) to an output rate such as a sound device's or a file's.
// Input goes in as it is made and output comes out as the filter has it
// ready; flush() drains the tail at the end of a rendering.
//
// The host's converter is libsoxr's at its high-quality setting, without
// dither (resampler.cpp). The web build, which has no libsoxr, links our
// own windowed-sinc converter instead (resampler_sinc.cpp); the tests hold
// both to the same pitch, length, timing and purity.
#ifndef AUDIO_RESAMPLER_H
#define AUDIO_RESAMPLER_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace audio {

class Resampler {
 public:
  Resampler(double in_rate, double out_rate);
  ~Resampler();
  Resampler(const Resampler&) = delete;
  Resampler& operator=(const Resampler&) = delete;

  // False if the converter could not be set up (then nothing comes out).
  bool ok() const { return state_ != nullptr; }

  // Feeds `n` input samples and appends whatever output is ready to `out`.
  void process(const int16_t* in, size_t n, std::vector<int16_t>& out);
  // Appends what the filter still holds once the input has ended.
  void flush(std::vector<int16_t>& out);

 private:
  struct State;  // the converter's own, in its source file
  State* state_ = nullptr;
};

}  // namespace audio

#endif
