// scrtool render with a VGM file as input: plays the YM3812 register
// stream through the chip core into a WAV or FLAC file (vgmplay/).
#ifndef TOOLS_SCRTOOL_RENDER_VGM_H
#define TOOLS_SCRTOOL_RENDER_VGM_H

#include <string>

#include "rendering/song_render.h"
#include "tools/scrtool/command_line.h"

namespace scrtool {

// Whether `path` names a VGM file, by its extension (any letter case).
bool is_vgm_path(const std::string& path);

// Renders settings.song_path, a VGM file, to settings.out_path at
// settings.rate (0: the chip's own), its looped part settings.loops times
// (0: once); returns the exit status, having said why on failure.
int render_vgm_input(const Subcommand& command, const rendering::RenderSettings& settings,
                     bool dac);

}  // namespace scrtool

#endif
