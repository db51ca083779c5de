// Builds a VGM file for one YM3812: register writes stamped with the bus's
// simulated time (master-crystal cycles) become command 0x5A, and the time
// between them becomes waits counted in 44,100 Hz samples. Sample positions
// are taken from the absolute time of each write, so rounding never adds up
// to drift however long the stream runs.
//
// Header fields written (little-endian 32-bit words, offsets in hex):
//   00 "Vgm "        04 end of file, relative    08 version 1.51
//   18 total samples 1C loop offset, relative    20 loop samples
//   34 data offset, relative (data starts at 0x80)
//   50 YM3812 clock, 3,579,545 Hz
// Every other field is 0: no other chip, no tag block.
#ifndef SOUNDFILES_VGM_WRITER_H
#define SOUNDFILES_VGM_WRITER_H

#include <cstdint>
#include <string>
#include <vector>

namespace audio {

inline constexpr uint32_t VGM_RATE = 44100;
inline constexpr uint32_t VGM_YM3812_CLOCK = 3579545;
inline constexpr uint32_t VGM_HEADER_SIZE = 0x80;

// VGM commands used here.
enum : uint8_t {
  VGM_YM3812_WRITE = 0x5A,  // 5A aa dd: register aa <- dd
  VGM_WAIT = 0x61,          // 61 nnnn: wait n samples
  VGM_WAIT_SHORT = 0x70,    // 7n: wait n + 1 samples, n = 0-15
  VGM_END = 0x66,
};

class VgmWriter {
 public:
  // A register write at simulated time `when` (master cycles); times must
  // not go backwards.
  void write(uint64_t when, uint8_t reg, uint8_t value);
  // Marks `when` as the loop point: playback of the file returns here.
  void set_loop(uint64_t when);
  // Closes the stream at `when` and returns the whole file.
  std::vector<uint8_t> finish(uint64_t when);

  // 44,100 Hz sample position of a simulated time.
  static uint64_t sample_at(uint64_t when);

 private:
  void wait_until(uint64_t when);

  std::vector<uint8_t> data_;
  uint64_t sample_ = 0;
  bool has_loop_ = false;
  uint64_t loop_sample_ = 0;
  size_t loop_offset_ = 0;
};

// Writes `bytes` to `path`; false if the file cannot be written in full.
bool write_file(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace audio

#endif
