// Playing a YM3812 VGM stream through the chip core: each write takes
// effect before the chip sample its VGM time falls on (chip_sample_of),
// from a chip in its power-on state; the looped part plays as often as
// asked. The samples go to a sink; rendering/vgm_render.h makes a sound
// file of them.
#ifndef VGMPLAY_VGM_PLAYER_H
#define VGMPLAY_VGM_PLAYER_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "vgmplay/vgm_reader.h"

namespace vgmplay {

// Chip samples from the start to the end of the last pass: the whole
// stream, then the looped part `loops` - 1 more times.
uint64_t played_length(const VgmStream& stream, unsigned loops);
// Register writes made in those passes.
uint64_t played_writes(const VgmStream& stream, unsigned loops);

// Why `loops` passes of the stream would not be played: longer than a day,
// or more register writes than the work bound allows for the samples they
// make (songtime/limits.h); "" when they would be.
std::string playing_refusal(const VgmStream& stream, unsigned loops);

// Hands the chip's samples to `sink` in blocks, in order, until the end;
// stops early when the sink returns false.
// `dac_rounding` passes the output through the chip's DAC rounding;
// `muted_voices` leaves those voices out of the chip's sum (a bit per
// voice, chip/opl2.h).
void play_vgm(const VgmStream& stream, unsigned loops,
              const std::function<bool(const int16_t*, size_t)>& sink, bool dac_rounding = false,
              uint16_t muted_voices = 0);

}  // namespace vgmplay

#endif
