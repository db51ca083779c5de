// The chip's sound into a sound file.
#include "rendering/chip_sound_output.h"

#include "hostio/file_name.h"

namespace rendering {

std::string title_for(const std::string& given, const std::string& input_path) {
  return given.empty() ? hostio::stem(input_path) : given;
}

bool ChipSoundOutput::failed(const std::string& why) {
  error_ = why;
  return false;
}

bool ChipSoundOutput::open(soundfiles::OutputFile& out, soundfiles::OutputKind kind, int rate,
                           uint64_t end, double fade, const std::string& title) {
  shape_ = audio::sound_shape(rate, end);
  if (!file_.open(out, kind, shape_.rate, shape_.frames, title)) return failed(file_.error());
  sound_ = std::make_unique<audio::ChipSound>(
      shape_, fade, [this](const int16_t* frames, size_t n) { return file_.write(frames, n); });
  if (!sound_->ok()) {
    settings_failed_ = true;
    return failed("cannot convert to " + std::to_string(shape_.rate) + " Hz");
  }
  return true;
}

RenderOutcome ChipSoundOutput::failure() const {
  return render_failure(settings_failed_ ? RenderFailure::settings : RenderFailure::output, error_);
}

RenderOutcome ChipSoundOutput::outcome(uint64_t end) const {
  RenderOutcome outcome;
  outcome.ok = true;
  outcome.end_cycles = end;
  outcome.frames = written();
  outcome.rate = shape_.rate;
  outcome.native = shape_.native;
  return outcome;
}

bool ChipSoundOutput::put(const int16_t* chip_samples, size_t n) {
  return sound_->put(chip_samples, n) || failed(file_.error());
}

bool ChipSoundOutput::close() {
  if (!sound_->finish() || !file_.close()) return failed(file_.error());
  return true;
}

}  // namespace rendering
