// What a rendering is asked for and what became of it, for both inputs:
// a song file (song_render.h) and a VGM file (vgm_render.h). The settings
// are checked once, by check_settings, before any file is opened; a
// failure says in the settings' own words what is wrong with them, and
// names the fault, by which a program that took the settings from its
// own options (scrtool's command line) tells its user which to change.
#ifndef RENDERING_RENDER_SETTINGS_H
#define RENDERING_RENDER_SETTINGS_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "audio/chip_sound.h"
#include "soundfiles/sound_file.h"

namespace rendering {

// The rate of a sound rendering that names none.
inline constexpr int DEFAULT_RATE = 44100;

struct RenderSettings {
  std::string input_path;      // the input file: a song, or a VGM file for render_vgm
  std::vector<uint8_t> input;  // its bytes when read already (empty: read input_path)
  std::string out_path;        // "-": standard output
  soundfiles::OutputKind kind =
      soundfiles::OutputKind::unknown;  // unknown: by out_path's extension
  double seconds = 0;                   // above 0: the length
  unsigned loops = 0;                   // above 0: the number of passes
  double fade = 0;                      // WAV/FLAC: seconds of fade-out at the end
  int rate = DEFAULT_RATE;              // WAV/FLAC; NATIVE_RATE: the chip's own rate
  std::string title;  // empty: the input file's name, without folder and extension
  bool dac = false;   // WAV/FLAC: the output through the chip's DAC rounding
  // WAV/FLAC: the voices left out of the chip's sum, a bit per voice
  // (voices.h); the others sound exactly as in the mix.
  uint16_t muted_voices = 0;
  // WAV/FLAC: instead of out_path, one file per voice of the input (a
  // song's mode, or every voice of a VGM file) that is not muted, at
  // stem_path(out_path, voice), each with every other voice muted.
  bool stems = false;
  // Called now and then with the seconds rendered so far and the
  // seconds the rendering will cover, for a progress display.
  std::function<void(double done, double total)> progress;
};

enum class RenderFailure {
  none,
  settings,  // the settings do not make a rendering (error says which)
  input,     // the input cannot be opened or read
  song,      // the input cannot be played: not loadable, or not a valid VGM stream
  output,    // the output cannot be written
  length,    // the rendering would be longer than a day or its format allows
};

// What is wrong with the settings, for a failure `settings` or `length`.
enum class SettingsFault {
  none,
  output_kind,      // no output kind, and out_path's extension names none
  fade_on_vgm,      // a fade or the DAC's rounding for VGM output, which
  dac_on_vgm,       //   holds register writes, not sound (a rate is unused)
  length_twice,     // a length in seconds and in loops both
  rate,             // a rate no sound file takes
  over_a_day,       // a length, a fade or loops past what is rendered
  vgm_to_vgm,       // a VGM file rendered to VGM output
  vgm_length,       // a VGM file with a length in seconds or a fade
  passes_too_long,  // the passes asked for (one by default) last more than a day
  fade_too_long,    // a fade longer than the rendering
  no_samples,       // a length that rounds to no samples
  voices_on_vgm,    // muted voices or stems for VGM output, which holds every voice's writes
  voice_range,      // a muted voice past the last (10)
  stems_to_stream,  // stems with out_path "-": they are files of their own
  no_stems,         // stems with every voice of the input muted
};

struct RenderOutcome {
  bool ok = false;
  RenderFailure failure = RenderFailure::none;
  SettingsFault fault = SettingsFault::none;
  std::string error;               // why not, when !ok
  uint64_t end_cycles = 0;         // bus time at which the rendering ends
  uint64_t frames = 0;             // frames written (WAV/FLAC) or VGM samples
  int rate = 0;                    // WAV/FLAC: the rate in the file's header
  bool native = false;             // WAV/FLAC: the chip's samples as they are
  bool looped = false;             // VGM: loop point set
  uint64_t loop_cycles = 0;        // VGM: bus time of the loop point
  std::vector<std::string> stems;  // the stems' files, when asked for, in voice order
};

RenderOutcome render_failure(RenderFailure why, std::string error);
RenderOutcome settings_failure(SettingsFault fault, std::string error);

// The output's kind: settings.kind, or else by out_path's extension.
soundfiles::OutputKind output_kind_of(const RenderSettings& settings);

// A failure when the settings make no rendering to `kind` (the kind, what
// applies to sound only, the length, the rate); an outcome with failure
// none otherwise.
RenderOutcome check_settings(const RenderSettings& settings, soundfiles::OutputKind kind);

}  // namespace rendering

#endif
