// scrtool info of a VGM file (or .vgz): the chip and its clock, the length
// and the loop in samples and seconds, the register writes, the GD3 tags,
// and whether render would play it or what it refuses; as text or JSON.
#ifndef TOOLS_SCRTOOL_VGM_SUMMARY_H
#define TOOLS_SCRTOOL_VGM_SUMMARY_H

#include <string>

#include "tools/scrtool/song_bytes.h"

namespace scrtool {

// Prints the summary of the VGM input `file` read from `path`; returns 0
// when render plays it, 1 when it refuses it.
int info_vgm(const std::string& path, const SongFile& file, bool json);

}  // namespace scrtool

#endif
