// The VGM format as far as this system writes and reads it: a YM3812
// register stream with waits counted in 44,100 Hz samples. One source for
// the writer (vgm_writer.h) and the reader (vgmplay/vgm_reader.h).
//
// Header, little-endian 32-bit words at these offsets (hex); offsets
// named "relative" count from the field's own position:
//   00 "Vgm "               04 end of file, relative   08 version, BCD
//   14 GD3 tag, relative    18 total samples           1C loop offset, relative
//   20 loop samples         34 data offset, relative (from version 1.50;
//                                                    before, data at 40)
//   50 YM3812 clock (from version 1.51), bit 30: a second chip
//
// GD3 tag: "Gd3 ", version 1.00, the byte length of what follows, then
// eleven zero-terminated UTF-16LE strings in the order of Gd3Field.
#ifndef SOUNDFILES_VGM_FORMAT_H
#define SOUNDFILES_VGM_FORMAT_H

#include <cstddef>
#include <cstdint>

#include "chip/chip_rate.h"

namespace soundfiles {

inline constexpr uint32_t VGM_RATE = 44100;

// clang-format off
inline constexpr size_t VGM_OFFSET_EOF          = 0x04;
inline constexpr size_t VGM_OFFSET_VERSION      = 0x08;
inline constexpr size_t VGM_OFFSET_GD3          = 0x14;
inline constexpr size_t VGM_OFFSET_TOTAL        = 0x18;
inline constexpr size_t VGM_OFFSET_LOOP         = 0x1C;
inline constexpr size_t VGM_OFFSET_LOOP_SAMPLES = 0x20;
inline constexpr size_t VGM_OFFSET_DATA         = 0x34;
inline constexpr size_t VGM_OFFSET_YM3812       = 0x50;
// clang-format on

// The header our writer makes: version 1.51, the data at 0x80.
inline constexpr uint32_t VGM_HEADER_SIZE = 0x80;
inline constexpr uint32_t VGM_VERSION_WRITTEN = 0x151;
inline constexpr uint32_t VGM_FIRST_VERSION_WITH_YM3812 = 0x151;
inline constexpr uint32_t VGM_FIRST_VERSION_WITH_DATA_OFFSET = 0x150;
// Where the data starts in files before version 1.50, and the least
// header any file has.
inline constexpr size_t VGM_OLD_DATA_START = 0x40;
inline constexpr uint32_t VGM_DUAL_CHIP_BIT = 1u << 30;
inline constexpr uint32_t VGM_YM3812_CLOCK = chip::CHIP_CLOCK_HZ;

// Commands of a YM3812 stream.
enum : uint8_t {
  VGM_YM3812_WRITE = 0x5A,  // 5A aa dd: register aa <- dd
  VGM_WAIT = 0x61,          // 61 nnnn: wait n samples
  VGM_WAIT_NTSC = 0x62,     // wait 735 samples, a 60 Hz frame
  VGM_WAIT_PAL = 0x63,      // wait 882 samples, a 50 Hz frame
  VGM_END = 0x66,
  VGM_WAIT_SHORT = 0x70,  // 7n: wait n + 1 samples, n = 0-15
};
inline constexpr uint32_t VGM_NTSC_SAMPLES = 735;
inline constexpr uint32_t VGM_PAL_SAMPLES = 882;

inline constexpr uint32_t GD3_VERSION = 0x00000100;
inline constexpr size_t GD3_HEADER_SIZE = 12;  // "Gd3 ", version, length
enum class Gd3Field {
  title,
  title_japanese,
  game,
  game_japanese,
  system,
  system_japanese,
  author,
  author_japanese,
  date,
  made_by,
  notes,
};
inline constexpr size_t GD3_FIELDS = 11;
// The field's name in lower case with '_' between words ("title_japanese").
const char* gd3_field_name(Gd3Field field);

}  // namespace soundfiles

#endif
