// Our WAV writer against libsndfile, which wrote the host's WAV files
// before it: the same bytes for RIFF and RF64, with and without a title,
// whatever the rate, the frame count and the way the samples come.
#include "soundfiles/wav_writer.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/test_songs.h"

namespace {

using namespace audio_test;

// The most frames of 16-bit mono that RIFF takes.
const uint64_t RIFF_MOST_FRAMES = (0xFFFFFFFFull - (1 << 16)) / 2;

struct WavCase {
  const char* name;
  int rate;
  size_t frames;
  std::string title;
  bool rf64;
};
void PrintTo(const WavCase& c, std::ostream* os) { *os << c.name; }

std::vector<int16_t> samples_of(size_t n) {
  std::vector<int16_t> s(n);
  for (size_t i = 0; i < n; ++i) s[i] = int16_t(int32_t((i * 7919) % 65536) - 32768);
  return s;
}

// What libsndfile writes: the title set before the first samples, as the
// host's renders set it, the samples in blocks of 1000.
Bytes libsndfile_wav(const std::string& path, const WavCase& c) {
  SF_INFO info{};
  info.samplerate = c.rate;
  info.channels = 1;
  info.format = (c.rf64 ? SF_FORMAT_RF64 : SF_FORMAT_WAV) | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  EXPECT_NE(f, nullptr) << sf_strerror(nullptr);
  if (!f) return {};
  if (!c.title.empty()) {
    EXPECT_EQ(sf_set_string(f, SF_STR_TITLE, c.title.c_str()), 0);
  }
  const std::vector<int16_t> s = samples_of(c.frames);
  for (size_t at = 0; at < s.size(); at += 1000) {
    const sf_count_t n = sf_count_t(std::min<size_t>(1000, s.size() - at));
    EXPECT_EQ(sf_write_short(f, s.data() + at, n), n);
  }
  EXPECT_EQ(sf_close(f), 0);
  return read_bytes(path);
}

// Ours, told the frames to come (past RIFF's most for RF64) and given
// them in blocks of another size.
Bytes our_wav(const std::string& path, const WavCase& c) {
  soundfiles::OutputFile out;
  EXPECT_TRUE(out.open(path)) << out.error();
  soundfiles::WavWriter wav;
  EXPECT_TRUE(wav.open(out, c.rate, c.rf64 ? RIFF_MOST_FRAMES + 1 : c.frames, c.title));
  const std::vector<int16_t> s = samples_of(c.frames);
  for (size_t at = 0; at < s.size(); at += 777)
    EXPECT_TRUE(wav.write(s.data() + at, std::min<size_t>(777, s.size() - at)));
  EXPECT_TRUE(wav.close()) << wav.error();
  EXPECT_TRUE(out.close());
  return read_bytes(path);
}

class WavWriterTest : public ::testing::TestWithParam<WavCase> {};

TEST_P(WavWriterTest, WritesTheBytesLibsndfileWrites) {
  TempDir dir;
  const WavCase& c = GetParam();
  const Bytes theirs = libsndfile_wav(dir.file("libsndfile.wav"), c);
  const Bytes ours = our_wav(dir.file("ours.wav"), c);
  ASSERT_GT(theirs.size(), 4u);
  EXPECT_EQ(std::string(ours.begin(), ours.begin() + 4), c.rf64 ? "RF64" : "RIFF");
  ASSERT_EQ(ours.size(), theirs.size());
  const auto differ = std::mismatch(ours.begin(), ours.end(), theirs.begin());
  EXPECT_EQ(differ.first, ours.end()) << "first difference at byte " << differ.first - ours.begin();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Files, WavWriterTest, ::testing::Values(
    WavCase{"untitled",              49716,     5, "",                           false},
    WavCase{"odd_title",             49716,  4097, "abc",                        false},
    WavCase{"even_title",            44100,     3, "abcd",                       false},
    WavCase{"one_frame",              8000,     1, "Ca\xC3\xB1on",               false},
    WavCase{"title_to_its_zero",      1000,    10, std::string("ab\0cd", 5),     false},
    WavCase{"long_title",           384000,  2500, std::string(51195, 'y'),      false},
    WavCase{"rf64",                  49716,     5, "abc",                        true},
    WavCase{"rf64_untitled",         44100,  3001, "",                           true}),
    [](const ::testing::TestParamInfo<WavCase>& info) { return std::string(info.param.name); });
// clang-format on

// Where libsndfile's sizes are wrong ours are right: a titled file of no
// frames (libsndfile's RIFF size leaves the LIST chunk out), and a title
// longer than 51,195 bytes (libsndfile drops its text and its length).
TEST(WavWriter, SizesHoldWhereLibsndfilesDoNot) {
  const struct {
    const char* name;
    size_t frames;
    size_t title;
  } cases[] = {{"no_frames", 0, 5}, {"longer_title", 2, 60000}};
  for (const auto& c : cases) {
    TempDir dir;
    const std::string title(c.title, 't');
    const Bytes f = our_wav(dir.file("ours.wav"), {c.name, 49716, c.frames, title, false});
    auto word = [&](size_t at) {
      return f[at] | f[at + 1] << 8 | f[at + 2] << 16 | uint32_t(f[at + 3]) << 24;
    };
    const uint32_t field = uint32_t(c.title + 2) & ~1u;
    ASSERT_EQ(f.size(), 44 + 20 + field + 2 * c.frames) << c.name;
    EXPECT_EQ(word(4), f.size() - 8) << c.name;
    EXPECT_EQ(std::string(f.begin() + 36, f.begin() + 40), "LIST") << c.name;
    EXPECT_EQ(word(40), 4 + 8 + field) << c.name;
    EXPECT_EQ(word(52), field) << c.name;
    EXPECT_EQ(std::string(f.begin() + 56, f.begin() + 56 + long(c.title)), title) << c.name;
    EXPECT_EQ(std::string(f.begin() + 56 + field, f.begin() + 60 + field), "data") << c.name;
    EXPECT_EQ(word(60 + field), 2 * c.frames) << c.name;
  }
}

}  // namespace
