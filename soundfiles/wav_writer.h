// Writes 16-bit mono PCM as a WAV file to an OutputFile, streamed: the
// header first, with the sizes of the frames announced, the samples as
// they come, and the header again at the end with the sizes of what was
// written. Data that would pass the 32-bit sizes of RIFF is written as
// RF64, its sizes in a ds64 chunk. A title goes into a LIST INFO chunk
// before the data, as a zero-terminated string padded to an even length.
//
// RIFF, all numbers little-endian (offsets in bytes; n = the title field):
//
//   0 "RIFF"   4 file length - 8   8 "WAVE"
//  12 "fmt "  16 16   20 1 (PCM)   22 1 channel   24 rate   28 rate * 2
//  32 2 bytes a frame   34 16 bits a sample
//  36 "LIST"  40 4 + 8 + n   44 "INFO"   48 "INAM"   52 n   56 the title
//  56+n "data"   60+n frames * 2   64+n the samples
//
// (without a title the LIST chunk is left out and the data starts at 36).
//
// RF64: "RF64", 0xFFFFFFFF, "WAVE", then "ds64", 28: the file length - 8,
// the data's length and the frames as 64-bit numbers, and a table of no
// entries; "fmt " of 40 bytes: 0xFFFE (extensible), 1 channel, rate,
// rate * 2, 2, 16, 22 bytes more: 16 valid bits, speaker mask 4 (front
// centre), the PCM subformat's GUID; the LIST chunk as above; "data",
// 0xFFFFFFFF.
#ifndef SOUNDFILES_WAV_WRITER_H
#define SOUNDFILES_WAV_WRITER_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "soundfiles/output_file.h"

namespace soundfiles {

// True when `frames` 16-bit mono frames need RF64 rather than RIFF.
bool needs_rf64(uint64_t frames);

// The header of a file of `frames` frames at `rate` titled `title` (up to
// its first zero byte; empty: no title), RF64 when `rf64`.
std::vector<uint8_t> wav_header(int rate, uint64_t frames, const std::string& title, bool rf64);

class WavWriter {
 public:
  // Starts the file at `rate` for `frames` frames in all (which decide
  // RIFF or RF64); false with error() when it cannot be written.
  bool open(OutputFile& out, int rate, uint64_t frames, const std::string& title);
  bool write(const int16_t* samples, size_t n);
  // Writes the header over the first with the frames written.
  bool close();
  const std::string& error() const { return error_; }

 private:
  bool failed();

  OutputFile* out_ = nullptr;
  int rate_ = 0;
  std::string title_;
  bool rf64_ = false;
  uint64_t frames_ = 0;  // written so far
  std::vector<uint8_t> bytes_;
  std::string error_;
};

}  // namespace soundfiles

#endif
