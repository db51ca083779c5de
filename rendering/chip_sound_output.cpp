// The chip's sound into a sound file.
#include "rendering/chip_sound_output.h"

#include "hostio/file_name.h"
#include "rendering/voices.h"

namespace rendering {

std::string title_for(const std::string& given, const std::string& input_path) {
  return given.empty() ? hostio::stem(input_path) : given;
}

namespace {

// `pass` into the file at `path`.
RenderOutcome sound_file(const std::string& path, uint16_t muted, const SoundPass& pass,
                         const std::function<void(double)>& progress) {
  soundfiles::OutputFile out;
  if (!out.open(path)) return render_failure(RenderFailure::output, out.error());
  RenderOutcome outcome = pass(out, muted, progress);
  if (!out.close() && outcome.ok) outcome = render_failure(RenderFailure::output, out.error());
  return outcome;
}

}  // namespace

RenderOutcome render_sound_files(const RenderSettings& settings, uint16_t voices, double seconds,
                                 const SoundPass& pass) {
  // Shifts a pass's own seconds into those of the whole job: with stems of 60 seconds each, the
  // third has before = 120, so 10 seconds into it shows as 130. The inner lambda copies before and
  // total because it outlives the call that makes it.
  const auto report = [&settings](double before, double total) {
    return [&settings, before, total](double done) {
      if (settings.progress) settings.progress(before + done, total);
    };
  };
  if (!settings.stems)
    return sound_file(settings.out_path, settings.muted_voices, pass, report(0, seconds));
  const std::vector<Stem> stems = stems_of(settings.out_path, voices, settings.muted_voices);
  if (stems.empty())
    return settings_failure(SettingsFault::no_stems,
                            "every voice of the input is muted: there is no stem to write");
  RenderOutcome outcome;
  std::vector<std::string> written;
  const double total = double(stems.size()) * seconds;
  for (const Stem& stem : stems) {
    // All voices but this one are muted: for voice 2 the mask is ALL_VOICES without bit 0x4.
    outcome = sound_file(stem.path, uint16_t(ALL_VOICES & ~(1u << stem.voice)), pass,
                         report(double(written.size()) * seconds, total));
    if (!outcome.ok) return outcome;
    written.push_back(stem.path);
  }
  // The outcome returned is the last stem's, so its frames and rate describe one file, not the sum
  // of them.
  outcome.stems = std::move(written);
  return outcome;
}

// Returns false so that a caller can record the reason and fail in one expression.
bool ChipSoundOutput::failed(const std::string& why) {
  error_ = why;
  return false;
}

bool ChipSoundOutput::open(soundfiles::OutputFile& out, soundfiles::OutputKind kind, int rate,
                           uint64_t end, double fade, const std::string& title) {
  shape_ = audio::sound_shape(rate, end);
  if (!file_.open(out, kind, shape_.rate, shape_.frames, title)) return failed(file_.error());
  // The sink captures this, so the object must stay where it is once the sound has been made.
  sound_ = std::make_unique<audio::ChipSound>(
      shape_, fade, [this](const int16_t* frames, size_t n) { return file_.write(frames, n); });
  if (!sound_->ok()) {
    // The one failure that failure() blames on the settings; without the flag it reports the
    // output.
    settings_failed_ = true;
    return failed("cannot convert to " + std::to_string(shape_.rate) + " Hz");
  }
  return true;
}

RenderOutcome ChipSoundOutput::failure() const {
  return render_failure(settings_failed_ ? RenderFailure::settings : RenderFailure::output, error_);
}

// Checks nothing and sets ok regardless, so call it only after close() has returned true.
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
  // The sound is finished first, so that frames it still hands to the sink reach the file before
  // its header is completed.
  if (!sound_->finish() || !file_.close()) return failed(file_.error());
  return true;
}

}  // namespace rendering
