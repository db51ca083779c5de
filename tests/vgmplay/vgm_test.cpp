// The VGM reader and player: the header and command checks, the timing
// rule from VGM samples to chip samples, our own VGM renders played back
// through the core, and rendering to sound files.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "chip/opl2.h"
#include "machine/song_machine.h"
#include "rendering/vgm_render.h"
#include "soundfiles/output_file.h"
#include "soundfiles/vgm_writer.h"
#include "tests/support/case_name.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"
#include "tests/vgmplay/vgm_fixture.h"
#include "vgmplay/vgm_player.h"
#include "vgmplay/vgm_reader.h"

namespace {

using vgm_test::vgm_file;

// A file that read_vgm must refuse, with a piece of the error it must give. Matching a piece
// leaves the rest of the wording free to change.
struct RefusalCase {
  const char* name;
  std::vector<uint8_t> file;
  const char* message;  // part of the error
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RefusalCase. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

// Takes the file by value, so the change lands on a copy and the caller's bytes stay as they were.
// There is no bounds check: the index must be below f.size().
std::vector<uint8_t> with_byte(std::vector<uint8_t> f, size_t at, uint8_t v) {
  f[at] = v;
  return f;
}

class VgmRefusal : public ::testing::TestWithParam<RefusalCase> {};

// The commands start at 0x80, and the offsets in the messages count from the start of the file: in
// "cut in a wait" the 0x70 at 0x80 is complete, and the 0x61 at 0x81 has one of its two operand
// bytes. A loop at 0x81 falls on the register byte of the write in "loop in a command", but on the
// end command in "empty loop", which leaves nothing to repeat. "two chips" sets bit 30 of the
// clock, the VGM mark for a second chip. "end beyond file" makes the little-endian end offset at
// least 0x1000.
INSTANTIATE_TEST_SUITE_P(
    Cases, VgmRefusal,
    ::testing::Values(
        RefusalCase{"not vgm", with_byte(vgm_file({0x66}), 0, 'X'), "not a VGM file"},
        RefusalCase{"too short", std::vector<uint8_t>(20, 0), "not a VGM file"},
        RefusalCase{"old version", vgm_file({0x66}, 3579545, 0, 0x150), "1.51 or later"},
        RefusalCase{"no ym3812", vgm_file({0x66}, 0), "drives no YM3812"},
        RefusalCase{"other clock", vgm_file({0x66}, 4000000), "clock of 4000000 Hz"},
        RefusalCase{"two chips", vgm_file({0x66}, 3579545 | 0x40000000), "two YM3812s"},
        RefusalCase{"other chip", vgm_file({0x52, 0x28, 0xF0, 0x66}), "command 0x52 at 0x80"},
        RefusalCase{"cut in a write", vgm_file({0x5A, 0x20}), "ends inside the command at 0x80"},
        RefusalCase{"cut in a wait", vgm_file({0x70, 0x61, 0x10}),
                    "ends inside the command at 0x81"},
        RefusalCase{"no end", vgm_file({0x5A, 0x20, 0x01, 0x70}), "without an end command"},
        RefusalCase{"loop outside", vgm_file({0x66}, 3579545, 0x40), "outside the command data"},
        RefusalCase{"loop in a command", vgm_file({0x5A, 0x20, 0x01, 0x66}, 3579545, 0x81),
                    "falls inside a command"},
        RefusalCase{"empty loop", vgm_file({0x70, 0x66}, 3579545, 0x81), "looped part is empty"},
        RefusalCase{"end beyond file", with_byte(vgm_file({0x66}), 0x05, 0x10),
                    "end of file lies beyond"}),
    test_support::CaseName());

TEST_P(VgmRefusal, SaysWhy) {
  const RefusalCase& c = GetParam();
  vgmplay::VgmStream stream;
  std::string error;
  EXPECT_FALSE(vgmplay::read_vgm(c.file.data(), c.file.size(), stream, error));
  EXPECT_NE(error.find(c.message), std::string::npos) << error;
}

// The writes of a checked stream, from the start or from the loop.
std::vector<vgmplay::VgmWrite> writes_of(const vgmplay::VgmStream& s, bool from_loop = false) {
  std::vector<vgmplay::VgmWrite> writes;
  vgmplay::VgmCursor cursor(s, from_loop);
  for (vgmplay::VgmWrite w; cursor.next(w);) writes.push_back(w);
  return writes;
}

// A write's time is the sum of the waits before it. 0x61 takes a little-endian count, so 0x2C 0x01
// is 300; 0x62 and 0x63 wait 735 and 882 samples, and 0x70 to 0x7F wait 1 to 16. The third write
// so comes at 300 + 735 + 882 + 16 = 1933, and the closing 0x70 makes the length 1934. The loop
// lies 12 bytes in because the six commands before it take 3 + 3 + 3 + 1 + 1 + 1 bytes.
TEST(VgmReader, WritesAtTheSumOfTheWaitsAndTheLoop) {
  // write, 0x61 300, write, 0x62, 0x63, 0x7F, [loop] write, 0x70, end
  const auto f = vgm_file({0x5A, 0x20, 0x01, 0x61, 0x2C, 0x01, 0x5A, 0x40, 0x3F, 0x62, 0x63, 0x7F,
                           0x5A, 0xB0, 0x32, 0x70, 0x66},
                          3579545, 0x80 + 12);
  vgmplay::VgmStream s;
  std::string error;
  ASSERT_TRUE(vgmplay::read_vgm(f.data(), f.size(), s, error)) << error;
  const std::vector<vgmplay::VgmWrite> writes = writes_of(s);
  // Asserted rather than expected, because the lines below index the vector.
  ASSERT_EQ(writes.size(), 3u);
  EXPECT_EQ(s.writes, 3u);
  EXPECT_EQ(writes[0].sample, 0u);
  EXPECT_EQ(writes[1].sample, 300u);
  EXPECT_EQ(writes[1].reg, 0x40);
  EXPECT_EQ(writes[1].value, 0x3F);
  EXPECT_EQ(writes[2].sample, 300u + 735 + 882 + 16);
  EXPECT_EQ(s.length, 300u + 735 + 882 + 16 + 1);
  EXPECT_TRUE(s.looped);
  EXPECT_EQ(s.loop_sample, writes[2].sample);
  EXPECT_EQ(s.loop_writes, 1u);
  // A cursor that starts at the loop still gives times counted from the start of the stream: the
  // looped write is at 1933, not at 0.
  const std::vector<vgmplay::VgmWrite> looped = writes_of(s, true);
  ASSERT_EQ(looped.size(), 1u);
  EXPECT_EQ(looped[0].sample, writes[2].sample);
  EXPECT_EQ(looped[0].reg, 0xB0);
}

// ceil(v * 3,579,545 / (44,100 * 72)).
TEST(VgmTiming, WriteTakesEffectBeforeTheChipSampleRoundedUp) {
  // One VGM sample is about 1.1273 chip samples, so 1 gives 1.13 and rounds up to 2, and 8 gives
  // 9.02 and rounds up to 10. The last pair divides exactly and must not be rounded up any
  // further.
  const struct {
    uint64_t vgm, chip;
  } cases[] = {{0, 0}, {1, 2}, {2, 3}, {8, 10}, {44100, 49716}, {3175200, 3579545}};
  for (const auto& c : cases) EXPECT_EQ(vgmplay::chip_sample_of(c.vgm), c.chip) << c.vgm;
}

struct Recording {
  std::vector<host::RegisterWrite> writes;
  uint64_t end = 0;  // bus time
};

// The canon's first 20 seconds as the host scrplay plays it.
Recording record_canon() {
  machine::SongMachine machine(false);
  // Switched on before the song starts, so that writes made while starting it are kept too.
  machine.port().keep_register_writes(true);
  EXPECT_TRUE(machine.start_song(CANON_SONG));
  Recording r;
  // The end is a whole number of chip samples, turned into bus cycles, the unit of the write
  // times.
  r.end = uint64_t(20 * chip::SAMPLE_RATE) * host::OPL_SAMPLE_CYCLES;
  machine.run_to_cycle(r.end);
  r.writes = machine.port().register_writes();
  return r;
}

// Joins the blocks the player hands over into one vector, so the tests can compare lengths and
// samples whatever the block size.
std::vector<int16_t> play(const vgmplay::VgmStream& s, unsigned loops) {
  std::vector<int16_t> out;
  vgmplay::play_vgm(s, loops, [&](const int16_t* p, size_t n) {
    out.insert(out.end(), p, p + n);
    return true;
  });
  return out;
}

// Our VGM file of the canon, played back, is the core fed with the same
// writes at the chip samples their 44,100 Hz times round up to.
TEST(VgmPlayer, OwnRenderPlaysBackAsTheCoreAtTheRoundedTimes) {
  const Recording r = record_canon();
  test_support::TempDir dir;
  const std::string path = dir.file("canon.vgm");
  {
    // The inner scope ends the writer and the file before the bytes are read back below.
    soundfiles::OutputFile out;
    ASSERT_TRUE(out.open(path));
    soundfiles::VgmWriter writer(out);
    for (const host::RegisterWrite& w : r.writes) ASSERT_TRUE(writer.write(w.time, w.reg, w.value));
    // The end time is passed on its own because the recording runs on after its last write; that
    // tail has to be in the file for the lengths to match.
    ASSERT_TRUE(writer.finish(r.end, soundfiles::VgmTag{}));
    ASSERT_TRUE(out.close());
  }
  const std::vector<uint8_t> file = test_support::read_bytes(path);
  vgmplay::VgmStream s;
  std::string error;
  ASSERT_TRUE(vgmplay::read_vgm(file.data(), file.size(), s, error)) << error;
  // The file must hold the recorded writes and no others, or the comparison below would feed the
  // two chips differently.
  ASSERT_EQ(s.writes, r.writes.size());
  const std::vector<int16_t> got = play(s, 1);

  chip::Chip chip;
  // The length goes through the same two roundings as the writes: bus time to a 44,100 Hz sample,
  // then up to a chip sample.
  std::vector<int16_t> want(vgmplay::chip_sample_of(soundfiles::VgmWriter::sample_at(r.end)));
  size_t done = 0;
  for (const host::RegisterWrite& w : r.writes) {
    const size_t at = vgmplay::chip_sample_of(soundfiles::VgmWriter::sample_at(w.time));
    // Makes the samples before the write, then applies it. Writes that share a chip sample ask for
    // zero samples between them. The times must not go backwards, since the unsigned difference
    // would wrap to a huge count.
    chip.generate(want.data() + done, at - done);
    done = at;
    chip.write_register(w.reg, w.value);
  }
  // The samples after the last write, up to the end of the recording.
  chip.generate(want.data() + done, want.size() - done);
  // The loop below indexes both vectors by the size of the first, so equal sizes are a
  // precondition.
  ASSERT_EQ(got.size(), want.size());
  // Looks for the first difference instead of comparing whole vectors, so a failure names the
  // place where the two part.
  size_t first = 0;
  while (first < got.size() && got[first] == want[first]) ++first;
  EXPECT_EQ(first, got.size()) << "first differing sample " << first;
}

TEST(VgmPlayer, LoopsRepeatTheLoopedPart) {
  // A key-on at the loop point, held for 1000 VGM samples.
  const auto f =
      vgm_file({0x5A, 0x01, 0x20, 0x5A, 0x23, 0x21, 0x5A, 0x63, 0xF0, 0x5A, 0xA0, 0x44, 0x61, 0xE8,
                0x03, 0x5A, 0xB0, 0x32, 0x61, 0xE8, 0x03, 0x5A, 0xB0, 0x12, 0x61, 0xE8, 0x03, 0x66},
               3579545, 0x80 + 15);
  // The five commands before the loop take 15 bytes and last 1000 samples; the looped part lasts
  // 2000. Register 0xB0 gets 0x32 with the key-on bit 0x20 set, then 0x12 with it clear, so each
  // pass holds the note for 1000 samples and releases it for 1000.
  vgmplay::VgmStream s;
  std::string error;
  ASSERT_TRUE(vgmplay::read_vgm(f.data(), f.size(), s, error)) << error;
  const auto once = play(s, 1);
  const auto thrice = play(s, 3);
  EXPECT_EQ(once.size(), vgmplay::chip_sample_of(3000));
  // The lead-in plays once and the loop three times: 1000 + 3 * 2000 = 7000 VGM samples.
  EXPECT_EQ(thrice.size(), vgmplay::chip_sample_of(3000 + 2 * 2000));
  EXPECT_TRUE(std::equal(once.begin(), once.end(), thrice.begin()));
  // Each pass keys the note on again: every pass sounds.
  for (uint64_t pass = 1; pass < 3; ++pass) {
    // Pass 1 starts at VGM sample 3000 and pass 2 at 5000, which is chip sample 5637. The 1000
    // chip samples searched from there lie within the held note, which lasts about 1127.
    const size_t from = vgmplay::chip_sample_of(1000 + pass * 2000);
    int peak = 0;
    for (size_t i = from; i < from + 1000; ++i) peak = std::max(peak, std::abs(int(thrice[i])));
    EXPECT_GT(peak, 3000) << "pass " << pass;
  }
}

struct FileInfo {
  int rate = 0;
  int64_t frames = 0;
};

FileInfo file_info(const std::string& path) {
  // libsndfile wants the info zeroed before a file is opened for reading.
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  // A file that cannot be opened gives rate 0 and 0 frames, so the caller's checks fail on the
  // numbers.
  if (!f) return {};
  sf_close(f);
  return {info.samplerate, info.frames};
}

TEST(VgmRender, NativeRateOrResampledToSoundFiles) {
  test_support::TempDir dir;
  // 0x44 0xAC is 44,100, low byte first.
  const auto f = vgm_file({0x5A, 0x20, 0x01, 0x61, 0x44, 0xAC, 0x66});  // one second
  const std::string vgm = dir.file("one.vgm");
  ASSERT_TRUE(test_support::write_bytes(vgm, f));
  rendering::RenderSettings settings;
  settings.input_path = vgm;
  settings.out_path = dir.file("native.flac");
  settings.rate = audio::NATIVE_RATE;
  rendering::RenderOutcome outcome = rendering::render_vgm(settings);
  ASSERT_TRUE(outcome.ok) << outcome.error;
  // One second is 49,715.9 chip samples, rounded up.
  EXPECT_EQ(outcome.frames, 49716u);
  FileInfo info = file_info(settings.out_path);
  EXPECT_EQ(info.rate, 49716);
  EXPECT_EQ(info.frames, 49716);

  settings.out_path = dir.file("cd.wav");
  settings.rate = 44100;
  outcome = rendering::render_vgm(settings);
  ASSERT_TRUE(outcome.ok) << outcome.error;
  info = file_info(settings.out_path);
  EXPECT_EQ(info.rate, 44100);
  // The 49,716 chip samples last slightly over a second, about 44,100.09 samples at this rate, so
  // one frame either way is allowed.
  EXPECT_NEAR(double(info.frames), 44100.0, 1.0);
}

// As for a song, a rate within 0.01 % of the chip's own writes the chip's
// samples as they are: the same file as --rate native.
TEST(VgmRender, TheChipsOwnRateWithinATenThousandthIsNative) {
  test_support::TempDir dir;
  const std::string vgm = dir.file("one.vgm");
  ASSERT_TRUE(test_support::write_bytes(vgm, vgm_test::one_note(44100)));
  rendering::RenderSettings settings;
  settings.input_path = vgm;
  settings.out_path = dir.file("native.wav");
  settings.rate = audio::NATIVE_RATE;
  ASSERT_TRUE(rendering::render_vgm(settings).ok);
  const std::vector<uint8_t> native = test_support::read_bytes(settings.out_path);
  // A ten-thousandth of 49,715.9 is about 4.97 Hz: 49711 is 4.90 below and 49720 is 4.10 above, so
  // both lie just inside.
  for (int rate : {49716, 49711, 49720}) {
    settings.out_path = dir.file("at.wav");
    settings.rate = rate;
    const rendering::RenderOutcome outcome = rendering::render_vgm(settings);
    ASSERT_TRUE(outcome.ok) << outcome.error;
    EXPECT_TRUE(outcome.native) << rate;
    // Whole files are compared, so the rate in the header has to be the native one too, not the
    // rate asked for.
    EXPECT_EQ(test_support::read_bytes(settings.out_path), native) << rate;
  }
  EXPECT_EQ(file_info(settings.out_path).frames, int64_t(vgmplay::chip_sample_of(44100 + 1)));
}

// The title tag is --title, or else the file's name without its folder and
// extension, as for a song.
TEST(VgmRender, TitleIsGivenOrTheFilesName) {
  test_support::TempDir dir;
  // The name has two dots to show that just the last extension goes: the title is "my.tune", not
  // "my".
  const std::string vgm = dir.file("my.tune.vgm");
  ASSERT_TRUE(test_support::write_bytes(vgm, vgm_test::one_note(441)));
  for (const char* given : {"", "Canon in D"}) {
    rendering::RenderSettings settings;
    settings.input_path = vgm;
    settings.out_path = dir.file("out.flac");
    settings.title = given;
    ASSERT_TRUE(rendering::render_vgm(settings).ok);
    SF_INFO info{};
    SNDFILE* f = sf_open(settings.out_path.c_str(), SFM_READ, &info);
    ASSERT_NE(f, nullptr);
    const char* title = sf_get_string(f, SF_STR_TITLE);
    // The string belongs to the open file, so it is compared before sf_close. A missing title
    // comes back as null and is compared as an empty string.
    EXPECT_STREQ(title ? title : "", *given ? given : "my.tune");
    sf_close(f);
  }
}

TEST(VgmRender, RefusesWhatItCannotWrite) {
  test_support::TempDir dir;
  const std::string vgm = dir.file("one.vgm");
  ASSERT_TRUE(test_support::write_bytes(vgm, vgm_file({0x70, 0x66})));
  // Each row spoils one setting and leaves the others usable, so the error can be traced to that
  // setting.
  const struct {
    const char* out;
    int rate;
    unsigned loops;
    const char* message;
  } cases[] = {{"x.vgm", 44100, 1, ".wav or .flac only"},
               {"x.wav", 999, 1, "rate must be between"},
               {"x.wav", 44100, 10001, "at most a day"},
               {"missing/x.wav", 44100, 1, "cannot create"}};
  for (const auto& c : cases) {
    rendering::RenderSettings settings;
    settings.input_path = vgm;
    settings.out_path = dir.file(c.out);
    settings.rate = c.rate;
    settings.loops = c.loops;
    const auto outcome = rendering::render_vgm(settings);
    EXPECT_FALSE(outcome.ok) << c.out;
    EXPECT_NE(outcome.error.find(c.message), std::string::npos) << outcome.error;
  }
  // Here the output is fine and the input does not exist; rate and loops keep their defaults.
  rendering::RenderSettings missing;
  missing.input_path = dir.file("none.vgm");
  missing.out_path = dir.file("x.wav");
  EXPECT_NE(rendering::render_vgm(missing).error.find("cannot open"), std::string::npos);
}

}  // namespace
