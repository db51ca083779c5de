// Streaming rate conversion of signed 16-bit mono sound (the chip's output,
// about 49,716 Hz) to an output rate such as a sound device's or a file's.
// Input goes in as it is made and output comes out as the filter has it
// ready; flush() drains the tail at the end of a rendering.
//
// The converter is libsoxr's at its high-quality setting, without dither
// (resampler.cpp). A build without libsoxr (the web page's, which plays
// and saves the chip's own rate) links resampler_none.cpp instead, where
// no converter can be set up: ok() is false and nothing comes out, so the
// one sound output refuses any rate but the chip's.
#ifndef AUDIO_RESAMPLER_H
#define AUDIO_RESAMPLER_H

#include <cstddef>
#include <cstdint>
#include <vector>

struct soxr;

namespace audio {

class Resampler {
 public:
  Resampler(double in_rate, double out_rate);
  ~Resampler();
  Resampler(const Resampler&) = delete;
  Resampler& operator=(const Resampler&) = delete;

  // False if the converter could not be set up (then nothing comes out).
  bool ok() const { return soxr_ != nullptr; }

  // Feeds `n` input samples and appends whatever output is ready to `out`.
  void process(const int16_t* in, size_t n, std::vector<int16_t>& out);
  // Appends what the filter still holds once the input has ended.
  void flush(std::vector<int16_t>& out);

 private:
  soxr* soxr_ = nullptr;
};

}  // namespace audio

#endif
