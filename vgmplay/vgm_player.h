// Playing a YM3812 VGM stream through the chip core: each write takes
// effect before the chip sample its VGM time falls on (chip_sample_of),
// from a chip in its power-on state; the looped part plays as often as
// asked. And rendering a VGM file that way to a WAV or FLAC file, at an
// output rate through the resampler or at the chip's own rate.
#ifndef VGMPLAY_VGM_PLAYER_H
#define VGMPLAY_VGM_PLAYER_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "soundfiles/sound_file.h"
#include "vgmplay/vgm_reader.h"

namespace vgmplay {

// Chip samples from the start to the end of the last pass: the whole
// stream, then the looped part `loops` - 1 more times.
uint64_t played_length(const VgmStream& stream, unsigned loops);

// Hands the chip's samples to `sink` in blocks, in order, until the end;
// stops early when the sink returns false.
// `dac_rounding` passes the output through the chip's DAC rounding.
void play_vgm(const VgmStream& stream, unsigned loops,
              const std::function<bool(const int16_t*, size_t)>& sink, bool dac_rounding = false);

// The output rate that stands for the chip's own.
inline constexpr int NATIVE_RATE = 0;

struct VgmRenderSettings {
  std::string vgm_path;
  std::string out_path;  // "-" for standard output
  // WAV or FLAC; unknown: by the extension of out_path.
  soundfiles::OutputKind kind = soundfiles::OutputKind::unknown;
  int rate = 44100;    // 1,000-384,000 Hz, or NATIVE_RATE
  unsigned loops = 1;  // passes of the looped part, 1 or more
  bool dac_rounding = false;
};

struct VgmRenderOutcome {
  bool ok = false;
  std::string error;
  uint64_t chip_samples = 0;
  uint64_t frames = 0;  // written to the file
};

// At most this much is rendered (a day), whatever the loops.
inline constexpr double MAX_VGM_SECONDS = 86400;

VgmRenderOutcome render_vgm_file(const VgmRenderSettings& settings);

}  // namespace vgmplay

#endif
