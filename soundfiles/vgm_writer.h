// Streams a VGM file for one YM3812 to an OutputFile: register writes
// stamped with the bus's simulated time (master-crystal cycles) become
// command 0x5A, and the time between them becomes waits counted in 44,100
// Hz samples. Sample positions are taken from the absolute time of each
// write, so rounding never adds up to drift however long the stream runs.
// The commands go out through a small buffer as they come; the header is
// written last, over the space kept for it at the start.
//
// The header (vgm_format.h) is version 1.51 with the data at 0x80 and the
// YM3812 at 3,579,545 Hz; every other chip's field is 0. The GD3 tag
// follows the end command.
#ifndef SOUNDFILES_VGM_WRITER_H
#define SOUNDFILES_VGM_WRITER_H

#include <cstdint>
#include <string>
#include <vector>

#include "soundfiles/output_file.h"
#include "soundfiles/vgm_format.h"

namespace soundfiles {

// The tag's strings that this system fills.
struct VgmTag {
  std::string title;  // UTF-8
  std::string system = "IBM PC";
  std::string notes = "YM3812";  // the chip
  std::string made_by = "scrtool";
};

class VgmWriter {
 public:
  // Keeps the header's space at the start of `out`.
  explicit VgmWriter(OutputFile& out);

  // A register write at simulated time `when` (master cycles); times must
  // not go backwards. False once the file has failed (see error()).
  bool write(uint64_t when, uint8_t reg, uint8_t value);
  // Marks `when` as the loop point: playback of the file returns here.
  bool set_loop(uint64_t when);
  // Closes the stream at `when`, adds the tag and writes the header.
  bool finish(uint64_t when, const VgmTag& tag);
  const std::string& error() const { return error_; }

  // 44,100 Hz sample position of a simulated time.
  static uint64_t sample_at(uint64_t when);

 private:
  bool wait_until(uint64_t when);
  bool put(const uint8_t* bytes, size_t n);
  bool flush();

  OutputFile& out_;
  std::vector<uint8_t> buffer_;
  uint64_t written_ = VGM_HEADER_SIZE;  // bytes of the file so far
  uint64_t sample_ = 0;
  bool has_loop_ = false;
  uint64_t loop_sample_ = 0;
  uint64_t loop_offset_ = 0;
  std::string error_;
};

// The tag block for `tag`.
std::vector<uint8_t> vgm_gd3(const VgmTag& tag);

}  // namespace soundfiles

#endif
