// The chip's sound (chip_sound.h) written to a WAV or FLAC file, tagged
// with its title: the one sound output of every rendering.
#ifndef RENDERING_CHIP_SOUND_OUTPUT_H
#define RENDERING_CHIP_SOUND_OUTPUT_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "audio/chip_sound.h"
#include "rendering/render_settings.h"
#include "soundfiles/output_file.h"
#include "soundfiles/sound_file.h"

namespace rendering {

// A rendering's title: `given`, or else the input file's name without its
// folder and extension.
std::string title_for(const std::string& given, const std::string& input_path);

// A sound rendering into `out` with the voices `muted` left out of the
// chip's sum (a bit per voice), telling `progress` the seconds it has
// rendered.
using SoundPass = std::function<RenderOutcome(soundfiles::OutputFile& out, uint16_t muted,
                                              const std::function<void(double)>& progress)>;

// The sound files a rendering asks for, each made by `pass` in a file it
// opens and closes: out_path with the settings' muted voices, or with
// stems one file per voice of `voices` (a bit per voice) not muted, with
// every other voice muted. `seconds` is what one pass covers, for the
// settings' progress display.
RenderOutcome render_sound_files(const RenderSettings& settings, uint16_t voices, double seconds,
                                 const SoundPass& pass);

class ChipSoundOutput {
 public:
  // Starts `kind` (WAV or FLAC) in `out` for the chip's output up to bus
  // time `end` at `rate` (NATIVE_RATE: the chip's own; else one that
  // rate_error() accepts), its last `fade` seconds fading out, tagged
  // `title`. False with error() on failure.
  bool open(soundfiles::OutputFile& out, soundfiles::OutputKind kind, int rate, uint64_t end,
            double fade, const std::string& title);
  // The next `n` chip samples.
  bool put(const int16_t* chip_samples, size_t n);
  // Finishes the sound and the file's header (not the OutputFile).
  bool close();

  bool full() const { return sound_->full(); }
  const audio::SoundShape& shape() const { return shape_; }
  uint64_t written() const { return sound_ ? sound_->written() : 0; }
  const std::string& error() const { return error_; }
  // What a rendering that wrote it comes to: its failure (a rate the
  // converter cannot make is the settings', anything else the output's),
  // or, once closed, its success ending at bus time `end`.
  RenderOutcome failure() const;
  RenderOutcome outcome(uint64_t end) const;

 private:
  bool failed(const std::string& why);

  audio::SoundShape shape_;
  soundfiles::SoundFileWriter file_;
  std::unique_ptr<audio::ChipSound> sound_;
  bool settings_failed_ = false;
  std::string error_;
};

}  // namespace rendering

#endif
