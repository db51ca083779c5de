// Rendering a YM3812 VGM file (or its gzip form) to a WAV or FLAC file:
// the stream played through the chip core (vgmplay/vgm_player.h) into the
// one sound output (chip_sound_output.h), so rates, the native rate, the
// title and the DAC rounding behave as for a song. `loops` plays the
// looped part that many times in all (0: once); `seconds` and `fade` do
// not apply. The file is read once and held whole, no larger than
// songtime::MAX_VGM_BYTES, decompressed or not; a rendering longer than a
// day, or with more register writes than the work bound allows, is
// refused before anything is written.
#ifndef RENDERING_VGM_RENDER_H
#define RENDERING_VGM_RENDER_H

#include <string>

#include "hostio/read_file.h"
#include "rendering/render_settings.h"

namespace rendering {

// The VGM file at `path` read within the bound (gzip or not, as it is).
hostio::FileBytes read_vgm_file(const std::string& path);

// Renders the VGM file settings.input (or, when empty, the file at
// settings.input_path) to settings.out_path.
RenderOutcome render_vgm(const RenderSettings& settings);

}  // namespace rendering

#endif
