// Rendering songs the way scrplay plays them: pitch through the whole path
// (sequencer, driver, chip, rate conversion, file), the sound files'
// rates and lengths, the VGM file's stream and loop, and the errors.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <vector>

#include "machine/song_machine.h"
#include "platform/host/port_bus.h"
#include "player/sequencer.h"
#include "rendering/song_render.h"
#include "rendering/vgm_render.h"
#include "songtime/song_time.h"
#include "soundfiles/vgm_writer.h"
#include "tests/support/case_name.h"
#include "tests/support/sound_reader.h"
#include "tests/support/spectrum.h"
#include "tests/support/test_songs.h"

namespace {

using namespace audio_test;

// Bus time of sequencer tick `tick` (1 = the first) at divisor 3.
uint64_t tick_time(uint64_t tick) { return songtime::interrupt_cycles(1 + 3 * (tick - 1)); }

// Root mean square of n samples, the measure of loudness used below. The sum is kept in double, as
// the squares of a second of loud 16-bit samples pass what an int holds; n = 0 gives 0 instead of
// a division by zero.
double rms(const int16_t* x, size_t n) {
  double sum = 0;
  for (size_t i = 0; i < n; ++i) sum += double(x[i]) * x[i];
  return n ? std::sqrt(sum / double(n)) : 0;
}

// Leaves every other setting at its default. With seconds at 0 the renderer picks the length from
// the song: one pass for a sound file, two for a VGM file whose song can loop.
rendering::RenderOutcome render(const std::string& song, const std::string& out, double seconds = 0,
                                int rate = 44100) {
  rendering::RenderSettings settings;
  settings.input_path = song;
  settings.out_path = out;
  settings.seconds = seconds;
  settings.rate = rate;
  return rendering::render_song(settings);
}

// What the chip sounds for a pitch word: F-number x 49,716 / 2^(20 - block).
// The chip's phase step is F-number x 2^block / 2, so in block 0 an odd
// F-number loses its lowest bit.
double pitch_word_hz(uint16_t word) {
  // The low ten bits are the F-number and the next three the block, so 0x1244 is F-number 580 in
  // block 4.
  const unsigned f = word & 0x3FF;
  const unsigned block = (word >> 10) & 7;
  // Shifting up before halving keeps the lost bit to block 0: F-number 345 there gives 172, while
  // 580 in block 4 gives 9280 / 2 = 4640.
  const unsigned step = (f << block) >> 1;
  // The divisor is 2^19 and not 2^20 because step is already halved; step 4640 comes to about
  // 439.99 Hz.
  return double(step) * 49716.0 / double(1u << 19);
}

// Renders the notes in one file and measures each in its own window, against the frequency worked
// out from the driver's pitch table word.
TEST(RenderPitch, NotesSoundAtTheirPitchTableFrequency) {
  // One sine note after another, each held 17 ticks (2.8 s), across blocks.
  const std::vector<uint8_t> notes{69, 24, 26, 31, 45, 57, 81, 93, 100, 107};
  // Ticks from one note's start to the next. The note itself lasts one tick less, so it is
  // released before its successor begins.
  const uint16_t hold = 18;
  std::vector<Bytes> events{ev_instrument(0, 0)};
  for (uint8_t n : notes) {
    events.push_back(ev_note(0, n, hold - 1));
    events.push_back(ev_wait(hold));
  }
  events.push_back(ev_end());
  TempDir dir;
  write_bytes(dir.file("pitch.scr"), song_image(0, {sine_instrument()}, events));
  // Ends the rendering where the last hold does: ten notes of 18 ticks, counted from tick 1, end
  // at tick 181.
  const double seconds = double(tick_time(1 + hold * notes.size())) / host::MASTER_HZ;
  ASSERT_TRUE(render(dir.file("pitch.scr"), dir.file("pitch.wav"), seconds).ok);
  const Sound sound = read_sound(dir.file("pitch.wav"));
  ASSERT_EQ(sound.rate, 44100);

  for (size_t k = 0; k < notes.size(); ++k) {
    // Note k starts at tick 1 + 18k, so k = 2 starts at tick 37.
    const double onset = double(tick_time(1 + hold * k)) / host::MASTER_HZ;
    // The window runs from 0.3 s to 2.5 s after the onset, which skips the attack and stops before
    // the release at about 2.8 s.
    const size_t from = size_t((onset + 0.3) * sound.rate);
    const size_t n = size_t(2.2 * sound.rate);
    ASSERT_LE(from + n, sound.samples.size());
    const double expected = pitch_word_hz(pitch_table[notes[k]]);
    const double measured =
        test_spectrum::peak_frequency(sound.samples.data() + from, n, sound.rate, 20, 8000, 8 * n);
    // In cents, hundredths of a semitone; the A at 440 Hz is held to half the tolerance of the
    // others.
    const double tolerance = notes[k] == 69 ? 0.5 : 1.0;
    EXPECT_NEAR(test_spectrum::cents(measured, expected), 0.0, tolerance)
        << "note " << int(notes[k]);
    // The expected value above comes from the pitch table itself, so a wrong table entry would go
    // unnoticed there. This ties one note to an absolute frequency.
    if (notes[k] == 69) {
      EXPECT_NEAR(test_spectrum::cents(measured, 440.0), 0.0, 0.5);
    }
  }
}

// The name is also the output file's name, so its extension chooses the format; seconds of 0 asks
// for one whole pass.
struct FileCase {
  const char* name;
  double seconds;
  int rate;
  int format;
};

class RenderFileTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(RenderFileTest, ReadsBackWithRateAndLength) {
  const FileCase c = GetParam();
  TempDir dir;
  write_bytes(dir.file("canon2.scr"), melody());
  const rendering::RenderOutcome outcome =
      render(dir.file("canon2.scr"), dir.file(c.name), c.seconds, c.rate);
  ASSERT_TRUE(outcome.ok) << outcome.error;
  // The expected end in bus cycles: the requested seconds rounded to a cycle, or the tick at which
  // a second pass would begin.
  const uint64_t end = c.seconds > 0 ? uint64_t(std::llround(c.seconds * host::MASTER_HZ))
                                     : tick_time(1 + MELODY_PASS_TICKS);
  const Sound sound = read_sound(dir.file(c.name));
  EXPECT_EQ(sound.rate, c.rate);
  // The mask drops the sample encoding and leaves only the container type.
  EXPECT_EQ(sound.format & SF_FORMAT_TYPEMASK, c.format);
  // Whole frames only, the remainder being cut off: 2.5 s at 22,050 Hz is 55,125 frames.
  EXPECT_EQ(sound.samples.size(), end * uint64_t(c.rate) / host::MASTER_HZ);
  // Sound while the notes play, silence once they are over.
  const size_t during = size_t(0.1 * c.rate);
  EXPECT_GT(rms(sound.samples.data() + during, size_t(c.rate)), 500.0);
  // Only a whole pass has a known silent tail; a length in seconds may stop in the middle of a
  // note or of a later pass.
  if (c.seconds == 0) {
    // The pass must last longer than these 4 s, or the unsigned subtraction below would wrap
    // round.
    const size_t quiet = size_t(4.0 * c.rate);
    EXPECT_LT(rms(sound.samples.data() + quiet, sound.samples.size() - quiet), 5.0);
  }
}

// The upper-case extension shows that the format is chosen without regard to case.
INSTANTIATE_TEST_SUITE_P(Files, RenderFileTest,
                         ::testing::Values(FileCase{"one_pass.wav", 0, 44100, SF_FORMAT_WAV},
                                           FileCase{"one_pass.flac", 0, 48000, SF_FORMAT_FLAC},
                                           FileCase{"short.FLAC", 2.5, 22050, SF_FORMAT_FLAC},
                                           FileCase{"long.wav", 20.25, 8000, SF_FORMAT_WAV}),
                         test_support::CaseName());

struct VgmCommand {
  uint64_t sample;  // 44,100 Hz position
  size_t offset;    // file offset of the command
  uint8_t reg, value;
};

// Reads a little-endian 32-bit value, so the bytes 51 01 00 00 give 0x151. The caller keeps at + 3
// inside the file. The top byte is widened first so that its shift does not reach an int's sign
// bit.
uint32_t word(const Bytes& f, size_t at) {
  return f[at] | f[at + 1] << 8 | f[at + 2] << 16 | uint32_t(f[at + 3]) << 24;
}

// Walks the command stream; fails the test on anything but register
// writes, waits and the end.
std::vector<VgmCommand> parse_vgm(const Bytes& f, uint64_t& total) {
  std::vector<VgmCommand> writes;
  uint64_t sample = 0;
  // VGM header offsets count from the field that holds them, so 0x4C stored at 0x34 means that the
  // commands start at 0x80.
  size_t at = 0x34 + word(f, 0x34);
  while (at < f.size() && f[at] != 0x66) {
    const uint8_t cmd = f[at];
    // A YM3812 write: the command byte, the register and the value. It takes no time itself; only
    // waits move the sample position.
    if (cmd == 0x5A) {
      writes.push_back({sample, at, f[at + 1], f[at + 2]});
      at += 3;
    } else if (cmd == 0x61) {
      // A wait with a 16-bit little-endian count, up to 65,535 samples.
      sample += f[at + 1] | f[at + 2] << 8;
      at += 3;
    } else if ((cmd & 0xF0) == 0x70) {
      // The short waits hold their length less one in the low four bits: 0x70 waits 1 sample and
      // 0x7F waits 16.
      sample += (cmd & 0x0F) + 1u;
      at += 1;
    } else {
      // The length of an unknown command is not known either, so the walk cannot go on past it.
      ADD_FAILURE() << "unexpected command " << int(cmd) << " at " << at;
      break;
    }
  }
  // The tag's offset at 0x14 is relative too, and the end command is a single byte.
  EXPECT_EQ(at, 0x14 + word(f, 0x14) - 1) << "the end command comes just before the tag";
  total = sample;
  return writes;
}

TEST(RenderVgm, TwoPassesWithTheLoopAtTheSecond) {
  TempDir dir;
  write_bytes(dir.file("song.scr"), melody());
  const rendering::RenderOutcome outcome = render(dir.file("song.scr"), dir.file("song.vgm"));
  ASSERT_TRUE(outcome.ok) << outcome.error;
  const Bytes f = read_bytes(dir.file("song.vgm"));
  // Makes sure that the header fields read below lie inside the file.
  ASSERT_GE(f.size(), 0x81u);
  EXPECT_EQ(std::string(f.begin(), f.begin() + 4), "Vgm ");
  // The size field at 0x04 leaves out the four bytes of the signature before it.
  EXPECT_EQ(word(f, 0x04), f.size() - 4);
  // The version is binary-coded decimal, 0x151 being 1.51, the first with the YM3812 clock field
  // at 0x50.
  EXPECT_GE(word(f, 0x08), 0x151u);
  EXPECT_EQ(word(f, 0x50), 3579545u);

  uint64_t total = 0;
  const std::vector<VgmCommand> writes = parse_vgm(f, total);
  const uint64_t second = soundfiles::VgmWriter::sample_at(tick_time(1 + MELODY_PASS_TICKS));
  const uint64_t third = soundfiles::VgmWriter::sample_at(tick_time(1 + 2 * MELODY_PASS_TICKS));
  EXPECT_EQ(word(f, 0x18), total);
  EXPECT_EQ(total, third);
  ASSERT_TRUE(outcome.looped);
  // An offset of 0 means no loop, so it must be ruled out before the loop's place is worked out
  // from it.
  ASSERT_NE(word(f, 0x1C), 0u);
  const size_t loop = 0x1C + word(f, 0x1C);
  EXPECT_EQ(word(f, 0x20), third - second);

  // The reset comes first: 0 to every register 0x01-0xF5, then 0x01 <- 0x20.
  ASSERT_GT(writes.size(), 246u);
  // Register r stands at index r - 1, so 0xF5 fills index 244 and the write of 0x20 follows at
  // 245.
  for (unsigned r = 1; r <= 0xF5; ++r) EXPECT_EQ(writes[r - 1].reg, r);
  EXPECT_EQ(writes[245].reg, 0x01);
  EXPECT_EQ(writes[245].value, 0x20);
  // The loop starts at the first write of the second pass, and the second
  // pass makes the first pass's event writes at the same offsets in time.
  std::vector<VgmCommand> first, looped;
  const uint64_t first_tick = soundfiles::VgmWriter::sample_at(tick_time(1));
  // Writes before the first tick, the reset among them, belong to neither pass and are dropped, as
  // the loop does not repeat them.
  for (const VgmCommand& w : writes) {
    if (w.sample >= second) {
      looped.push_back(w);
    } else if (w.sample >= first_tick) {
      first.push_back(w);
    }
  }
  ASSERT_FALSE(looped.empty());
  // The loop must point at the write itself and not at a wait before it, or each repeat would gain
  // that wait.
  EXPECT_EQ(looped.front().offset, loop);
  ASSERT_EQ(first.size(), looped.size());
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(looped[i].reg, first[i].reg) << i;
    EXPECT_EQ(looped[i].value, first[i].value) << i;
    // Each time is converted to whole samples on its own, so equal distances in cycles can differ
    // by one sample.
    EXPECT_NEAR(double(looped[i].sample - second), double(first[i].sample - first_tick), 1.0) << i;
  }
  // Key-on of the first note (0xB0 with bit 5) in the first tick, after
  // the two instruments' 22 writes of 43 port accesses each (14 cycles).
  const auto key_on = std::find_if(first.begin(), first.end(), [](const VgmCommand& w) {
    return w.reg == 0xB0 && (w.value & 0x20);
  });
  ASSERT_NE(key_on, first.end());
  // Index 23 is the 22 instrument writes plus one more write before the key-on.
  EXPECT_EQ(key_on - first.begin(), 23);
  // 23 writes x 43 accesses x 14 cycles are 13,846 bus cycles, converted here to samples.
  EXPECT_NEAR(double(key_on->sample - first_tick), 23.0 * 43 * 14 * 44100 / host::MASTER_HZ, 2.0);
}

TEST(RenderVgm, StalledStreamGetsOnePassAndNoLoop) {
  TempDir dir;
  write_bytes(dir.file("stall.scr"), song_image(0, {sine_instrument()},
                                                {ev_instrument(0, 0), ev_note(0, 60, 2), ev_wait(5),
                                                 Bytes{0x09}, ev_end()}));
  const rendering::RenderOutcome outcome = render(dir.file("stall.scr"), dir.file("stall.vgm"));
  ASSERT_TRUE(outcome.ok) << outcome.error;
  const Bytes f = read_bytes(dir.file("stall.vgm"));
  uint64_t total = 0;
  parse_vgm(f, total);
  EXPECT_FALSE(outcome.looped);
  EXPECT_EQ(word(f, 0x1C), 0u);
  EXPECT_EQ(word(f, 0x20), 0u);
  // Tick 1, the 5 ticks of the wait and 30 more: the rendering of a stalled stream ends at tick
  // 36.
  EXPECT_EQ(total, soundfiles::VgmWriter::sample_at(tick_time(1 + 5 + 30)));
}

TEST(RenderVgm, FixedLengthHasNoLoop) {
  TempDir dir;
  write_bytes(dir.file("song.scr"), melody());
  const rendering::RenderOutcome outcome =
      render(dir.file("song.scr"), dir.file("song.vgm"), 100.0);
  ASSERT_TRUE(outcome.ok) << outcome.error;
  const Bytes f = read_bytes(dir.file("song.vgm"));
  uint64_t total = 0;
  parse_vgm(f, total);
  // 100 s x 44,100 samples; the melody could loop, but a length given in seconds leaves the loop
  // offset at 0.
  EXPECT_EQ(total, 4410000u);
  EXPECT_EQ(word(f, 0x1C), 0u);
}

struct ErrorCase {
  const char* name;
  Bytes song;  // empty: no song file at all
  const char* out;
  double seconds;
  int rate;
  const char* message;  // part of the error
};

class RenderErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(RenderErrorTest, RefusesWithAMessage) {
  const ErrorCase c = GetParam();
  TempDir dir;
  const std::string song = dir.file("in.scr");
  // An empty song leaves the file absent, so these cases cannot describe a file of zero bytes.
  if (!c.song.empty()) write_bytes(song, c.song);
  const rendering::RenderOutcome outcome = render(song, dir.file(c.out), c.seconds, c.rate);
  EXPECT_FALSE(outcome.ok);
  EXPECT_NE(outcome.error.find(c.message), std::string::npos) << outcome.error;
}

// The three-byte song is there so that the output name, rate, length or folder is what gets
// refused.
INSTANTIATE_TEST_SUITE_P(
    Errors, RenderErrorTest,
    ::testing::Values(
        ErrorCase{"missing_song", {}, "out.wav", 0, 44100, "cannot load song"},
        ErrorCase{"song_too_large", Bytes(30001, 0), "out.wav", 0, 44100, "cannot load song"},
        ErrorCase{"unknown_extension", Bytes{0, 0, 4}, "out.mp3", 0, 44100, ".wav, .flac or .vgm"},
        ErrorCase{"no_extension", Bytes{0, 0, 4}, "out", 0, 44100, ".wav, .flac or .vgm"},
        ErrorCase{"rate_too_low", Bytes{0, 0, 4}, "out.wav", 0, 10, "rate"},
        ErrorCase{"too_long", Bytes{0, 0, 4}, "out.wav", 1e9, 44100, "at most a day"},
        ErrorCase{"folder_missing", Bytes{0, 0, 4}, "no/such/out.wav", 1, 44100, "cannot create"}),
    test_support::CaseName());

// A failure of the settings says what is wrong with them in the settings'
// own words, never a command line's flag, and names its fault.
TEST(RenderSettingsCheck, SaysWhatIsWrongInItsOwnWords) {
  using rendering::SettingsFault;
  TempDir dir;
  const std::string song = dir.file("in.scr");
  // A pass of about 15 s: 10,000 of them last more than a day.
  write_bytes(song, song_image(0, {sine_instrument()},
                               {ev_instrument(0, 0), ev_note(0, 69, 3), ev_wait(60), ev_end()}));
  rendering::RenderSettings made;
  made.input_path = song;
  made.out_path = dir.file("in.vgm");
  // Proves that the song renders with plain settings, and makes the VGM file that the vgm_input
  // cases read.
  ASSERT_TRUE(rendering::render_song(made).ok);
  const struct {
    const char* name;
    bool vgm_input;
    const char* out;
    void (*change)(rendering::RenderSettings&);
    SettingsFault fault;
    const char* words;
  } cases[] = {
      // clang-format off
      {"fade_for_vgm",   false, "o.vgm", [](auto& s) { s.fade = 1; },                  SettingsFault::fade_on_vgm,     "a fade applies to sound output"},
      {"dac_for_vgm",    false, "o.vgm", [](auto& s) { s.dac = true; },                SettingsFault::dac_on_vgm,      "the DAC's rounding applies to sound output"},
      {"length_twice",   false, "o.wav", [](auto& s) { s.seconds = 2; s.loops = 2; },  SettingsFault::length_twice,    "both in seconds and in loops"},
      {"over_a_day",     false, "o.wav", [](auto& s) { s.loops = 10000; },             SettingsFault::passes_too_long, "10000 passes of this song last"},
      {"fade_too_long",  false, "o.wav", [](auto& s) { s.seconds = 1; s.fade = 2; },   SettingsFault::fade_too_long,   "the fade is longer than the rendering"},
      {"vgm_by_seconds", true,  "o.wav", [](auto& s) { s.seconds = 2; },               SettingsFault::vgm_length,      "a VGM file is rendered by its loops"},
      {"vgm_to_vgm",     true,  "o.vgm", [](auto&) {},                                 SettingsFault::vgm_to_vgm,      "renders to .wav or .flac only"},
      // clang-format on
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    rendering::RenderSettings settings;
    settings.input_path = c.vgm_input ? made.out_path : song;
    settings.out_path = dir.file(c.out);
    // Applied last to fresh settings, so each case differs from the defaults only in its paths and
    // this change.
    c.change(settings);
    const rendering::RenderOutcome outcome =
        c.vgm_input ? rendering::render_vgm(settings) : rendering::render_song(settings);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.fault, c.fault);
    EXPECT_NE(outcome.error.find(c.words), std::string::npos) << outcome.error;
    EXPECT_EQ(outcome.error.find("--"), std::string::npos) << outcome.error;
  }
}

}  // namespace
