// The native-or-converted decision, the exact frame count, the fade and
// the padding, once for every rendering and the sound device.
#include "audio/chip_sound.h"

#include <algorithm>
#include <cmath>

#include "audio/resampler.h"
#include "chip/chip_rate.h"
#include "songtime/limits.h"
#include "songtime/song_time.h"

namespace audio {

namespace {

// The chip's rate as a sound file's header holds it, in whole hertz.
const int CHIP_RATE_IN_FILE = int(std::lround(chip::SAMPLE_RATE));

}  // namespace

bool is_native_rate(int rate) {
  return std::fabs(double(rate) - chip::SAMPLE_RATE) <= chip::SAMPLE_RATE * 1e-4;
}

std::string rate_error(int rate) {
  if (rate == NATIVE_RATE || (rate >= songtime::MIN_RATE && rate <= songtime::MAX_RATE)) return "";
  return "rate must be between " + std::to_string(songtime::MIN_RATE) + " and " +
         std::to_string(songtime::MAX_RATE) + " Hz, or native";
}

SoundShape sound_shape(int rate, uint64_t end) {
  SoundShape shape;
  shape.native = rate == NATIVE_RATE || is_native_rate(rate);
  shape.rate = shape.native ? CHIP_RATE_IN_FILE : rate;
  shape.frames = shape.native ? songtime::chip_samples_within(end)
                              : songtime::frames_within(end, uint64_t(shape.rate));
  return shape;
}

SoundShape endless_shape(int rate) {
  SoundShape shape = sound_shape(rate, 0);
  shape.frames = ENDLESS;
  return shape;
}

ChipSound::ChipSound(const SoundShape& shape, double fade_seconds, SampleSink sink)
    : shape_(shape),
      fade_frames_(
          std::min<uint64_t>(shape.frames, uint64_t(std::llround(fade_seconds * shape.rate)))),
      sink_(std::move(sink)) {
  if (!shape_.native) resampler_ = std::make_unique<Resampler>(chip::SAMPLE_RATE, shape_.rate);
  frames_.reserve(2 * 4096 * size_t(shape_.rate / 40000 + 1));
}

ChipSound::~ChipSound() = default;

bool ChipSound::ok() const { return !resampler_ || resampler_->ok(); }

// Hands on what fits before the last frame, faded: frame i of the last
// `fade` keeps (frames - i) / fade of itself.
bool ChipSound::give(std::vector<int16_t>& frames) {
  const size_t n = size_t(std::min<uint64_t>(frames.size(), shape_.frames - written_));
  const uint64_t from = shape_.frames - fade_frames_;
  for (size_t k = 0; k < n && fade_frames_ > 0; ++k) {
    const uint64_t i = written_ + k;
    if (i < from) continue;
    frames[k] = int16_t(int64_t(frames[k]) * int64_t(shape_.frames - i) / int64_t(fade_frames_));
  }
  if (n > 0 && !sink_(frames.data(), n)) return false;
  written_ += n;
  return true;
}

bool ChipSound::put(const int16_t* chip_samples, size_t n) {
  frames_.clear();
  if (resampler_) {
    resampler_->process(chip_samples, n, frames_);
  } else {
    frames_.assign(chip_samples, chip_samples + n);
  }
  return give(frames_);
}

bool ChipSound::finish() {
  frames_.clear();
  if (resampler_) resampler_->flush(frames_);
  // The converter may end a frame short of the exact length: pad (an
  // endless sound has no length to pad to).
  if (shape_.frames != ENDLESS)
    frames_.resize(
        frames_.size() +
            size_t(shape_.frames - std::min<uint64_t>(shape_.frames, written_ + frames_.size())),
        0);
  return give(frames_);
}

}  // namespace audio
