// VGM test files.
#include "tests/vgmplay/vgm_fixture.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace vgm_test {

// Builds VGM test files in memory. vgm_file lays out a zeroed 0x80-byte header, the commands and
// the optional tag, then patches the header fields as little-endian words. The commands are copied
// unchecked, so a test can pass a broken stream on purpose. one_note sends a fixed register
// sequence through vgm_file, and gzipped packs whatever bytes it is given.
std::vector<uint8_t> vgm_file(const std::vector<uint8_t>& commands, uint32_t clock,
                              uint32_t loop_offset, uint32_t version,
                              const std::vector<uint8_t>& gd3) {
  std::vector<uint8_t> f(0x80 + commands.size() + gd3.size(), 0);
  auto put = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + i] = uint8_t(v >> (8 * i));
  };
  std::memcpy(f.data(), "Vgm ", 4);
  put(0x08, version);
  // Header offsets count from the field that holds them: a loop at file offset 0x80 is stored as
  // 0x80 - 0x1C = 0x64, while 0 stays 0 for no loop.
  put(0x1C, loop_offset ? loop_offset - 0x1C : 0);
  put(0x34, 0x80 - 0x34);
  put(0x50, clock);
  std::copy(commands.begin(), commands.end(), f.begin() + 0x80);
  std::copy(gd3.begin(), gd3.end(), f.begin() + 0x80 + long(commands.size()));
  if (!gd3.empty()) put(0x14, uint32_t(0x80 + commands.size() - 0x14));
  put(0x04, uint32_t(f.size() - 4));
  return f;
}

std::vector<uint8_t> gzipped(const std::vector<uint8_t>& data) {
  z_stream z{};
  // Adding 16 to the 15 window bits makes zlib write a gzip wrapper.
  deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
  // With deflateBound's room a single Z_FINISH call completes the stream; avail_out then tells how
  // much to trim.
  std::vector<uint8_t> out(deflateBound(&z, uLong(data.size())));
  z.next_in = const_cast<uint8_t*>(data.data());
  z.avail_in = uInt(data.size());
  z.next_out = out.data();
  z.avail_out = uInt(out.size());
  deflate(&z, Z_FINISH);
  out.resize(out.size() - z.avail_out);
  deflateEnd(&z);
  return out;
}

std::vector<uint8_t> one_note(uint16_t samples) {
  // Modulator and carrier of channel 0, A4 keyed on, the wait, keyed off.
  return vgm_file({0x5A,
                   0x20,
                   0x01,
                   0x5A,
                   0x23,
                   0x01,
                   0x5A,
                   0x43,
                   0x00,
                   0x5A,
                   0x63,
                   0xF0,
                   0x5A,
                   0x83,
                   0x0F,
                   0x5A,
                   0xA0,
                   0x44,
                   0x5A,
                   0xB0,
                   0x32,
                   0x61,
                   uint8_t(samples),
                   uint8_t(samples >> 8),
                   0x5A,
                   0xB0,
                   0x12,
                   0x70,
                   0x66});
}

}  // namespace vgm_test
