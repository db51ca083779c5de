// Reading a VGM file that drives one YM3812 (the format's rate and
// command codes are the VGM writer's, soundfiles/vgm_writer.h): the header's version, data
// offset, loop offset and YM3812 clock, and the command stream of
// register writes (0x5A), waits (0x61 nnnn, 0x62, 0x63, 0x7n) and the end
// (0x66). Everything is bounds-checked; a file that uses another chip's
// commands, a clock other than the YM3812's 3,579,545 Hz, or does not
// keep the layout is refused with a message.
//
// Header fields read (little-endian 32-bit words, offsets in hex):
//   00 "Vgm "                       08 version, BCD (1.51 or later)
//   1C loop offset, relative to 1C  34 data offset, relative to 34
//   50 YM3812 clock: 3,579,545 Hz, one chip (bit 30 clear)
#ifndef VGMPLAY_VGM_READER_H
#define VGMPLAY_VGM_READER_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vgmplay {

struct VgmWrite {
  uint64_t sample;  // VGM sample at which the write is made
  uint8_t reg;
  uint8_t value;
};

struct VgmStream {
  std::vector<VgmWrite> writes;  // in file order
  uint64_t length = 0;           // VGM samples up to the end command
  bool looped = false;
  uint64_t loop_sample = 0;  // where playback returns at the end
  size_t loop_write = 0;     // index of the first write of the looped part
};

// Parses `size` bytes at `data`; on failure returns false and sets `error`.
bool read_vgm(const uint8_t* data, size_t size, VgmStream& stream, std::string& error);

// The chip sample before which a write at VGM sample `v` takes effect:
// ceil(v * 3,579,545 / (44,100 * 72)).
uint64_t chip_sample_of(uint64_t v);

}  // namespace vgmplay

#endif
