// scrtool info of a VGM file (or .vgz): the chip and its clock, the length
// and the loop in samples and seconds, the register writes, the GD3 tags,
// and whether render would play it or what it refuses; as text or JSON.
#ifndef SONGINPUT_VGM_INFO_H
#define SONGINPUT_VGM_INFO_H

#include <string>

#include "songinput/input_file.h"

namespace songinput {

// Prints the summary of the VGM input `file` read from `path`; true when
// render plays it, false when it refuses it.
bool print_vgm_info(const std::string& path, const InputFile& file, bool json);

}  // namespace songinput

#endif
