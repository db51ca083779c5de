// Reading a VGM file that drives one YM3812 (the layout is in
// soundfiles/vgm_format.h): the header's version, data offset, loop
// offset, GD3 offset and YM3812 clock, then one walk over the command
// stream of register writes (0x5A), waits (0x61 nnnn, 0x62, 0x63, 0x7n)
// and the end (0x66) that checks it whole and counts it. Nothing is
// copied: the stream is a view of the file's bytes, walked again by a
// cursor when it is played, so memory stays at the file's size.
// Everything is bounds-checked; a file that uses another chip's commands,
// a clock other than the YM3812's 3,579,545 Hz, or does not keep the
// layout is refused with a message.
#ifndef VGMPLAY_VGM_READER_H
#define VGMPLAY_VGM_READER_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace vgmplay {

struct VgmWrite {
  uint64_t sample;  // VGM sample at which the write is made
  uint8_t reg;
  uint8_t value;
};

// What the header says (as far as it was read) and, once the commands
// check out, what they hold.
struct VgmStream {
  const uint8_t* data = nullptr;  // the file's bytes, which the caller keeps
  uint32_t version = 0;           // BCD: 0x151 for 1.51
  uint32_t clock = 0;             // the YM3812 field, bit 30 included
  size_t start = 0;               // the first command
  size_t end = 0;                 // the end of the file as the header says
  size_t gd3 = 0;                 // offset of the GD3 tag (0: none)
  uint64_t length = 0;            // VGM samples up to the end command
  bool looped = false;
  uint64_t loop_sample = 0;  // where playback returns at the end
  size_t loop_at = 0;        // offset of the looped part's first command
  uint64_t writes = 0;       // register writes in all
  uint64_t loop_writes = 0;  // of them, those in the looped part
};

// Checks `size` bytes at `data`; on failure returns false and sets
// `error`, with the header fields read so far left in `stream`.
bool read_vgm(const uint8_t* data, size_t size, VgmStream& stream, std::string& error);

// The register writes of a checked stream in order, from the start or
// from the loop point, each with its VGM sample from the start.
class VgmCursor {
 public:
  VgmCursor(const VgmStream& stream, bool from_loop);
  // The next write; false at the end command.
  bool next(VgmWrite& write);

 private:
  const uint8_t* data_;
  size_t at_;
  uint64_t sample_;
};

// The chip sample before which a write at VGM sample `v` takes effect:
// ceil(v * 3,579,545 / (44,100 * 72)).
uint64_t chip_sample_of(uint64_t v);

// The GD3 tag's eleven strings in UTF-8, in the order of
// soundfiles::Gd3Field; false with `error` when the tag is missing, cut
// short or malformed.
bool read_gd3(const uint8_t* data, size_t size, const VgmStream& stream, std::string (&fields)[11],
              std::string& error);

}  // namespace vgmplay

#endif
