// The chip's output made into a sound at an output rate, the one way for
// every rendering (a song on the song machine, a VGM file through the
// chip core), the live sound device and any other sink of samples, a file
// or not: within 0.01 % of
// the chip's own rate (or at NATIVE_RATE) the chip's samples pass as they
// are, with the chip's rate in whole hertz (49,716) as the sound's rate;
// any other rate goes through the rate converter. A sound that ends at
// bus time `end` holds exactly the frames that end within it: the chip's
// samples that do, or floor(end * rate / crystal); the converter's tail
// is flushed and a frame it ends short is padded with silence. The last
// `fade` seconds fall linearly to silence. An endless sound (the live
// device's) has no last frame and no fade: it takes the chip's samples for
// as long as they come.
#ifndef AUDIO_CHIP_SOUND_H
#define AUDIO_CHIP_SOUND_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/resampler.h"

namespace audio {

// The output rate that stands for the chip's own.
inline constexpr int NATIVE_RATE = 0;

// True when `rate` is the chip's own, within 0.01 %.
bool is_native_rate(int rate);
// Why a sound cannot be made at `rate` ("" when it can): rates are
// songtime::MIN_RATE to MAX_RATE Hz, or NATIVE_RATE.
std::string rate_error(int rate);

struct SoundShape {
  bool native = false;  // the chip's samples as they are
  int rate = 0;         // the sound's rate, as a file's header gives it
  uint64_t frames = 0;  // frames in all
};

// The sound of the chip's output from the start to bus time `end`.
SoundShape sound_shape(int rate, uint64_t end);
// The sound of the chip's output for as long as it comes: the frames in
// all are ENDLESS.
inline constexpr uint64_t ENDLESS = UINT64_MAX;
SoundShape endless_shape(int rate);

// Takes frames of the sound; false to stop.
using SampleSink = std::function<bool(const int16_t* samples, size_t n)>;

class ChipSound {
 public:
  ChipSound(const SoundShape& shape, double fade_seconds, SampleSink sink);
  ~ChipSound();
  ChipSound(const ChipSound&) = delete;
  ChipSound& operator=(const ChipSound&) = delete;

  // False when the converter could not be set up for the rate.
  bool ok() const;
  // Feeds `n` of the chip's samples in order; what lies past the sound's
  // last frame is dropped. False once the sink has refused.
  bool put(const int16_t* chip_samples, size_t n);
  // Ends the sound: the converter's tail, then silence to the last frame.
  bool finish();
  // True once every frame has gone to the sink.
  bool full() const { return written_ >= shape_.frames; }
  uint64_t written() const { return written_; }
  const SoundShape& shape() const { return shape_; }

 private:
  bool give(std::vector<int16_t>& frames);

  SoundShape shape_;
  uint64_t fade_frames_;
  SampleSink sink_;
  std::unique_ptr<Resampler> resampler_;
  std::vector<int16_t> frames_;
  uint64_t written_ = 0;
};

}  // namespace audio

#endif
