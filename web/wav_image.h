// The header of a 16-bit mono WAV file as the host's renders write it
// (libsndfile's layout for PCM with a title), so that a sound saved by the
// page is the same file, byte for byte, as `scrtool render` writes:
//
//   offset  bytes  field
//        0      4  "RIFF"
//        4      4  everything after this field: file length - 8
//        8      4  "WAVE"
//       12      4  "fmt "
//       16      4  16, the format chunk's length
//       20      2  1, PCM          22  2  1 channel
//       24      4  rate (Hz)       28  4  rate * 2 bytes a second
//       32      2  2 bytes a frame 34  2  16 bits a sample
//       36      4  "LIST"
//       40      4  4 + 8 + title field: the list's length
//       44      4  "INFO"
//       48      4  "INAM"
//       52      4  title field length: the title, a zero byte, padded to even
//       56      n  the title field
//   56 + n      4  "data"
//   60 + n      4  frames * 2
//   64 + n         the samples, little-endian
//
// Only files of up to 4 GiB of samples are laid out this way (the page
// saves far less); larger renders are RF64.
#ifndef WEB_WAV_IMAGE_H
#define WEB_WAV_IMAGE_H

#include <cstdint>
#include <string>
#include <vector>

namespace web {

std::vector<uint8_t> wav_header(uint32_t rate, uint32_t frames, const std::string& title);

}  // namespace web

#endif
