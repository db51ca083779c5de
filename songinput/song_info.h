// scrtool info of a song file, as text or JSON, on standard output.
#ifndef SONGINPUT_SONG_INFO_H
#define SONGINPUT_SONG_INFO_H

#include <string>

#include "songinput/input_file.h"

namespace songinput {

// Prints what info says of the song `file` read from `path`; true when it
// keeps every rule of the song format.
bool print_song_info(const std::string& path, const InputFile& file, bool json);

}  // namespace songinput

#endif
