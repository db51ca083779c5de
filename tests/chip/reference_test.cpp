// The core against the YM3812: each reference stream's writes played at
// their samples must give the chip's samples exactly, every one of them;
// and so must scrtool rendering the random streams' VGM files at the
// chip's own rate.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/chip/reference_stream.h"
#include "tests/support/case_name.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

// Streams that each isolate one part of the chip.
const char* const FEATURE_STREAMS[] = {
    "attack",   "decay",   "sustain",  "release",    "egtype", "ksr",      "ksl",   "level",
    "wave_car", "wave_fm", "feedback", "connection", "am_vib", "multiple", "pitch", "rhythm_each"};
// Streams of random content: songs as the player writes them, and writes
// to every register in any order (the test bits of 0x01 among them);
// these come as VGM files too.
const char* const RANDOM_STREAMS[] = {"song_melodic_1", "song_melodic_2", "song_melodic_3",
                                      "song_rhythm_1",  "song_rhythm_2",  "song_rhythm_3",
                                      "registers_1",    "registers_2",    "registers_3",
                                      "registers_csm",  "keytoggle_1",    "registers_test_1"};
// A note keyed on again in the one sample in which its release shows the
// bottom of its range; each test bit of register 0x01 set among sounding
// channels, with rhythm mode and with composite sine mode.
const char* const PROBE_STREAMS[] = {
    "rekey_at_bottom_11", "rekey_at_bottom_13", "rekey_at_bottom_15", "test_bit_01",
    "test_bit_01_rhythm", "test_bit_02",        "test_bit_02_rhythm", "test_bit_02_csm",
    "test_bit_02_csm_b",  "test_bit_04",        "test_bit_04_rhythm", "test_bit_08",
    "test_bit_08_rhythm", "test_bit_10",        "test_bit_10_rhythm", "test_bit_40",
    "test_bit_40_rhythm", "test_bit_80",        "test_bit_80_rhythm"};

// Every sample of `ref` in `got`; on a failure the stream, the first
// differing sample and both values.
void expect_reference_samples(const chip_test::ReferenceStream& ref,
                              const std::vector<int16_t>& got) {
  ASSERT_GE(got.size(), ref.samples.size()) << ref.name << ": too few samples";
  size_t first = 0;
  while (first < ref.samples.size() && got[first] == ref.samples[first]) ++first;
  size_t differing = 0;
  for (size_t i = first; i < ref.samples.size(); ++i) differing += got[i] != ref.samples[i];
  EXPECT_EQ(first, ref.samples.size())
      << ref.name << ": first differing sample " << first << " of " << ref.samples.size()
      << ", expected " << ref.samples[first] << ", got " << got[first] << " (" << differing
      << " samples differ)";
}

chip_test::ReferenceStream reference(const char* name) {
  chip_test::ReferenceStream ref = chip_test::read_reference(CHIP_REFERENCE_DIR, name);
  EXPECT_EQ(ref.error, "");
  EXPECT_FALSE(ref.samples.empty());
  return ref;
}

class ReferenceStreamTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ReferenceStreamTest, IdenticalSampleForSample) {
  const chip_test::ReferenceStream ref = reference(GetParam());
  if (::testing::Test::HasFailure()) return;
  expect_reference_samples(ref, chip_test::play_writes(ref.writes, ref.samples.size()));
}

INSTANTIATE_TEST_SUITE_P(Features, ReferenceStreamTest, ::testing::ValuesIn(FEATURE_STREAMS),
                         test_support::CaseName());
INSTANTIATE_TEST_SUITE_P(Random, ReferenceStreamTest, ::testing::ValuesIn(RANDOM_STREAMS),
                         test_support::CaseName());
INSTANTIATE_TEST_SUITE_P(Probes, ReferenceStreamTest, ::testing::ValuesIn(PROBE_STREAMS),
                         test_support::CaseName());

class VgmRenderTest : public ::testing::TestWithParam<const char*> {};

TEST_P(VgmRenderTest, AtTheChipsRateGivesItsSamples) {
  const chip_test::ReferenceStream ref = reference(GetParam());
  if (::testing::Test::HasFailure()) return;
  test_support::TempDir dir;
  const std::string vgm = std::string(CHIP_REFERENCE_DIR) + "/" + GetParam() + ".vgm";
  const test_support::RunResult r = test_support::run_program(
      SCRTOOL_PATH, {"render", vgm, dir.file("out.wav"), "--rate", "native"});
  ASSERT_TRUE(r.started) << r.error;
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<int16_t> got;
  ASSERT_EQ(chip_test::read_samples(dir.file("out.wav"), got), "");
  expect_reference_samples(ref, got);
}

INSTANTIATE_TEST_SUITE_P(Random, VgmRenderTest, ::testing::ValuesIn(RANDOM_STREAMS),
                         test_support::CaseName());

}  // namespace
