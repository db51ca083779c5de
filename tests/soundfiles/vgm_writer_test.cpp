// VGM files: header fields, the command stream and its waits, the loop
// point, and sample positions that do not drift over a long stream.
#include "soundfiles/vgm_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/host/port_bus.h"
#include "tests/support/temp_dir.h"

namespace {

uint32_t word(const std::vector<uint8_t>& f, size_t at) {
  return f[at] | f[at + 1] << 8 | f[at + 2] << 16 | uint32_t(f[at + 3]) << 24;
}

// Writes through a VgmWriter to a temporary file and hands back its bytes.
class VgmFile {
 public:
  // A folder of its own: ctest runs the cases of this file side by side.
  VgmFile() : path_(dir_.file("out.vgm")) { out_.open(path_); }
  soundfiles::OutputFile& out() { return out_; }
  std::vector<uint8_t> finish(soundfiles::VgmWriter& vgm, uint64_t when,
                              const soundfiles::VgmTag& tag = {}) {
    EXPECT_TRUE(vgm.finish(when, tag)) << vgm.error();
    EXPECT_TRUE(out_.close());
    std::ifstream in(path_, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
  }

 private:
  test_support::TempDir dir_;
  std::string path_;
  soundfiles::OutputFile out_;
};

// The commands between the header and the tag.
std::vector<uint8_t> commands(const std::vector<uint8_t>& f) {
  return std::vector<uint8_t>(f.begin() + 0x80, f.begin() + 0x14 + word(f, 0x14));
}

// Master cycles at which 44,100 Hz sample `n` begins (rounded up).
uint64_t at_sample(uint64_t n) {
  return (n * host::MASTER_HZ + soundfiles::VGM_RATE - 1) / soundfiles::VGM_RATE;
}

TEST(VgmWriter, HeaderAndCommandStream) {
  VgmFile file;
  soundfiles::VgmWriter vgm(file.out());
  vgm.write(0, 0x01, 0x20);
  vgm.write(at_sample(1), 0xA0, 0x44);   // a wait of 1: short form 0x70
  vgm.write(at_sample(17), 0xB0, 0x32);  // a wait of 16: short form 0x7F
  vgm.write(at_sample(17), 0xBD, 0x20);  // same sample: no wait
  vgm.write(at_sample(17 + 1000), 0xB0, 0x12);
  const std::vector<uint8_t> f = file.finish(vgm, at_sample(17 + 1000 + 70000));

  EXPECT_EQ(std::string(f.begin(), f.begin() + 4), "Vgm ");
  EXPECT_EQ(word(f, 0x04), f.size() - 4);
  EXPECT_EQ(word(f, 0x08), 0x151u);
  EXPECT_EQ(word(f, 0x18), 17u + 1000 + 70000);
  EXPECT_EQ(word(f, 0x1C), 0u);
  EXPECT_EQ(word(f, 0x20), 0u);
  EXPECT_EQ(word(f, 0x34), 0x4Cu);
  EXPECT_EQ(word(f, 0x50), 3579545u);
  for (size_t at : {0x0C, 0x10, 0x2C, 0x30, 0x54, 0x58, 0x5C}) EXPECT_EQ(word(f, at), 0u) << at;

  const std::vector<uint8_t> expected{0x5A, 0x01, 0x20, 0x70, 0x5A, 0xA0, 0x44, 0x7F, 0x5A, 0xB0,
                                      0x32, 0x5A, 0xBD, 0x20, 0x61, 0xE8, 0x03, 0x5A, 0xB0, 0x12,
                                      0x61, 0xFF, 0xFF, 0x61, 0x71, 0x11,  // 70000 = 65535 +
                                                                           // 4465
                                      0x66};
  EXPECT_EQ(commands(f), expected);
}

TEST(VgmWriter, LoopOffsetPointsAtTheFirstCommandOfTheLoop) {
  VgmFile file;
  soundfiles::VgmWriter vgm(file.out());
  vgm.write(0, 0x01, 0x20);
  vgm.set_loop(at_sample(100));
  vgm.write(at_sample(100), 0xB0, 0x32);
  const std::vector<uint8_t> f = file.finish(vgm, at_sample(300));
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
  VgmFile file;
  soundfiles::VgmWriter vgm(file.out());
  const uint64_t period = 65536 * host::PIT_CYCLES;
  const uint64_t count = 3600 * 18;
  for (uint64_t k = 0; k < count; ++k) vgm.write(k * period, 0xA0, 0);
  const std::vector<uint8_t> f = file.finish(vgm, count * period);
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

namespace {

// The GD3 tag: after the end command, its strings in UTF-16LE, a title
// outside the basic plane as a surrogate pair and a broken byte as U+FFFD.
TEST(VgmWriter, TagFollowsTheEndCommand) {
  VgmFile file;
  soundfiles::VgmWriter vgm(file.out());
  vgm.write(0, 0x01, 0x20);
  soundfiles::VgmTag tag;
  tag.title = "Ca\xC3\xB1on \xF0\x9D\x84\x9E\xFF";  // "Cañon", U+1D11E, a stray byte
  const std::vector<uint8_t> f = file.finish(vgm, at_sample(10), tag);
  const size_t gd3 = 0x14 + word(f, 0x14);
  ASSERT_EQ(f[gd3 - 1], 0x66);
  EXPECT_EQ(std::string(f.begin() + long(gd3), f.begin() + long(gd3) + 4), "Gd3 ");
  EXPECT_EQ(word(f, gd3 + 4), 0x100u);
  EXPECT_EQ(gd3 + 12 + word(f, gd3 + 8), f.size());
  EXPECT_EQ(word(f, 0x04), f.size() - 4);
  std::vector<uint16_t> units;
  for (size_t at = gd3 + 12; at + 1 < f.size(); at += 2)
    units.push_back(uint16_t(f[at] | f[at + 1] << 8));
  const std::vector<uint16_t> title{'C', 'a', 0xF1, 'o', 'n', ' ', 0xD834, 0xDD1E, 0xFFFD, 0};
  ASSERT_GE(units.size(), title.size());
  EXPECT_EQ(std::vector<uint16_t>(units.begin(), units.begin() + long(title.size())), title);
  // Then the empty Japanese title, game names, and the system.
  const std::vector<uint16_t> system{0, 0, 0, 'I', 'B', 'M', ' ', 'P', 'C', 0};
  EXPECT_EQ(std::vector<uint16_t>(units.begin() + long(title.size()),
                                  units.begin() + long(title.size() + system.size())),
            system);
  // Eleven strings in all, the last the notes naming the chip.
  EXPECT_EQ(std::count(units.begin(), units.end(), 0), 11);
  const std::vector<uint16_t> notes{'Y', 'M', '3', '8', '1', '2', 0};
  EXPECT_EQ(std::vector<uint16_t>(units.end() - long(notes.size()), units.end()), notes);
}

}  // namespace
