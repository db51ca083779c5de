// What info says of any input, on standard output as text or JSON: a song
// (song_info.h), a VGM file (vgm_info.h), or a ROL score or instrument
// bank, which is said to be one, with how rolconv converts it.
#ifndef SONGINPUT_INPUT_INFO_H
#define SONGINPUT_INPUT_INFO_H

#include <string>

#include "scoremodel/bank_model.h"
#include "songinput/input_file.h"

namespace songinput {

// Prints what info says of `file` read from `path`; true for a valid song,
// a VGM file that render plays, and a score or bank. Given `bank`, a
// score's instruments are each said to be in it or not.
bool print_input_info(const std::string& path, const InputFile& file, bool json,
                      const scoremodel::Bank* bank = nullptr);

}  // namespace songinput

#endif
