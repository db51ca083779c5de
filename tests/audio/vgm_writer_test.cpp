// VGM files: header fields, the command stream and its waits, the loop
// point, and sample positions that do not drift over a long stream.
#include "vgm_writer.h"

#include <gtest/gtest.h>

#include <vector>

#include "port_bus.h"

namespace {

uint32_t word(const std::vector<uint8_t>& f, size_t at) {
  return f[at] | f[at + 1] << 8 | f[at + 2] << 16 | uint32_t(f[at + 3]) << 24;
}

// Master cycles at which 44,100 Hz sample `n` begins (rounded up).
uint64_t at_sample(uint64_t n) { return (n * host::MASTER_HZ + audio::VGM_RATE - 1) / audio::VGM_RATE; }

TEST(VgmWriter, HeaderAndCommandStream) {
  audio::VgmWriter vgm;
  vgm.write(0, 0x01, 0x20);
  vgm.write(at_sample(1), 0xA0, 0x44);   // a wait of 1: short form 0x70
  vgm.write(at_sample(17), 0xB0, 0x32);  // a wait of 16: short form 0x7F
  vgm.write(at_sample(17), 0xBD, 0x20);  // same sample: no wait
  vgm.write(at_sample(17 + 1000), 0xB0, 0x12);
  const std::vector<uint8_t> f = vgm.finish(at_sample(17 + 1000 + 70000));

  EXPECT_EQ(std::string(f.begin(), f.begin() + 4), "Vgm ");
  EXPECT_EQ(word(f, 0x04), f.size() - 4);
  EXPECT_EQ(word(f, 0x08), 0x151u);
  EXPECT_EQ(word(f, 0x18), 17u + 1000 + 70000);
  EXPECT_EQ(word(f, 0x1C), 0u);
  EXPECT_EQ(word(f, 0x20), 0u);
  EXPECT_EQ(word(f, 0x34), 0x4Cu);
  EXPECT_EQ(word(f, 0x50), 3579545u);
  for (size_t at : {0x0C, 0x10, 0x14, 0x2C, 0x30, 0x54, 0x58, 0x5C}) EXPECT_EQ(word(f, at), 0u) << at;

  const std::vector<uint8_t> expected{
      0x5A, 0x01, 0x20, 0x70, 0x5A, 0xA0, 0x44, 0x7F, 0x5A, 0xB0, 0x32, 0x5A, 0xBD, 0x20,
      0x61, 0xE8, 0x03, 0x5A, 0xB0, 0x12,
      0x61, 0xFF, 0xFF, 0x61, 0x71, 0x11,  // 70000 = 65535 + 4465
      0x66};
  EXPECT_EQ(std::vector<uint8_t>(f.begin() + 0x80, f.end()), expected);
}

TEST(VgmWriter, LoopOffsetPointsAtTheFirstCommandOfTheLoop) {
  audio::VgmWriter vgm;
  vgm.write(0, 0x01, 0x20);
  vgm.set_loop(at_sample(100));
  vgm.write(at_sample(100), 0xB0, 0x32);
  const std::vector<uint8_t> f = vgm.finish(at_sample(300));
  const size_t loop = 0x1C + word(f, 0x1C);
  ASSERT_LT(loop, f.size());
  EXPECT_EQ(f[loop], 0x5A);
  EXPECT_EQ(f[loop + 1], 0xB0);
  EXPECT_EQ(word(f, 0x18), 300u);
  EXPECT_EQ(word(f, 0x20), 200u);
}

TEST(VgmWriter, WaitsFollowAbsoluteTimeWithoutDrift) {
  // One write per timer interrupt (65,536 timer periods) for an hour:
  // every write must sit at the floor of its exact sample position.
  audio::VgmWriter vgm;
  const uint64_t period = 65536 * host::PIT_CYCLES;
  const uint64_t count = 3600 * 18;
  for (uint64_t k = 0; k < count; ++k) vgm.write(k * period, 0xA0, 0);
  const std::vector<uint8_t> f = vgm.finish(count * period);
  uint64_t sample = 0;
  uint64_t k = 0;
  for (size_t at = 0x80; f[at] != 0x66;) {
    const uint8_t cmd = f[at];
    if (cmd == 0x5A) {
      ASSERT_EQ(sample, k * period * 44100 / host::MASTER_HZ) << "write " << k;
      ++k;
      at += 3;
    } else if (cmd == 0x61) {
      sample += f[at + 1] | f[at + 2] << 8;
      at += 3;
    } else {
      ASSERT_EQ(cmd & 0xF0, 0x70);
      sample += (cmd & 0x0F) + 1u;
      at += 1;
    }
  }
  EXPECT_EQ(k, count);
  EXPECT_EQ(sample, word(f, 0x18));
}

}  // namespace
