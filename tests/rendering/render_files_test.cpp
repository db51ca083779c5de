// What the rendered files hold beyond the sound itself: the chip's own
// samples at its native rate, exact silence, whole passes, the fade, the
// title tags, and RF64 past RIFF's 4 GiB.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <string>
#include <vector>

#include "chip/dac.h"
#include "machine/song_machine.h"
#include "platform/host/port_bus.h"
#include "rendering/song_render.h"
#include "songtime/song_time.h"
#include "soundfiles/sound_file.h"
#include "soundfiles/vgm_writer.h"
#include "tests/support/case_name.h"
#include "tests/support/sound_reader.h"
#include "tests/support/test_songs.h"

namespace {

using namespace audio_test;

// Bus time at which pass `n` (1 = the first) of the melody begins.
uint64_t pass_time(uint64_t n) {
  return songtime::interrupt_cycles(1 + 3 * MELODY_PASS_TICKS * (n - 1));
}

rendering::RenderSettings settings_for(const TempDir& dir, const std::string& out) {
  write_bytes(dir.file("melody.scr"), melody());
  rendering::RenderSettings settings;
  settings.input_path = dir.file("melody.scr");
  settings.out_path = dir.file(out);
  return settings;
}

struct NativeCase {
  const char* name;
  int rate;
};

class NativeRateTest : public ::testing::TestWithParam<NativeCase> {};

// Within 0.01 % of the chip's rate the file holds the chip's own samples,
// as the machine makes them, with the chip's rate in whole hertz.
TEST_P(NativeRateTest, WritesTheChipsSamplesAsTheyAre) {
  TempDir dir;
  rendering::RenderSettings settings = settings_for(dir, "native.wav");
  settings.rate = GetParam().rate;
  settings.seconds = 3;
  const rendering::RenderOutcome outcome = rendering::render_song(settings);
  ASSERT_TRUE(outcome.ok) << outcome.error;
  EXPECT_TRUE(outcome.native);
  const Sound sound = read_sound(settings.out_path);
  EXPECT_EQ(sound.rate, 49716);
  const uint64_t frames = 3 * host::MASTER_HZ / host::OPL_SAMPLE_CYCLES;
  ASSERT_EQ(sound.samples.size(), frames);

  machine::SongMachine machine(true);
  ASSERT_TRUE(machine.start_song(settings.input_path.c_str()));
  // In steps, as a player takes them, so the chip's queue of timed
  // writes never overflows.
  std::vector<int16_t> chip(frames);
  for (size_t at = 0; at < frames; at += 4096)
    machine.render(chip.data() + at, std::min<size_t>(4096, frames - at));
  EXPECT_EQ(sound.samples, chip);
}

INSTANTIATE_TEST_SUITE_P(Rates, NativeRateTest,
                         ::testing::Values(NativeCase{"native", 0}, NativeCase{"rate_49716", 49716},
                                           NativeCase{"rate_49711", 49711},
                                           NativeCase{"rate_49720", 49720}),
                         test_support::CaseName());

TEST(RenderFiles, ARateJustOutsideTheChipsIsConverted) {
  TempDir dir;
  rendering::RenderSettings settings = settings_for(dir, "converted.wav");
  settings.rate = 49710;
  settings.seconds = 1;
  const rendering::RenderOutcome outcome = rendering::render_song(settings);
  ASSERT_TRUE(outcome.ok) << outcome.error;
  EXPECT_FALSE(outcome.native);
  EXPECT_EQ(read_sound(settings.out_path).rate, 49710);
}

// Once the notes have died away the converted sound is exactly zero: no
// dither is added.
TEST(RenderFiles, SilenceIsExactlyZero) {
  TempDir dir;
  rendering::RenderSettings settings = settings_for(dir, "pass.wav");
  ASSERT_TRUE(rendering::render_song(settings).ok);
  const Sound sound = read_sound(settings.out_path);
  ASSERT_GT(sound.samples.size(), size_t(5 * 44100));
  const auto quiet = std::vector<int16_t>(sound.samples.end() - 44100, sound.samples.end());
  EXPECT_EQ(quiet, std::vector<int16_t>(44100, 0));
}

// --loops: whole passes, loop gap included; a VGM of three passes loops
// back to the start of the second.
TEST(RenderFiles, LoopsRenderWholePasses) {
  TempDir dir;
  rendering::RenderSettings sound = settings_for(dir, "three.flac");
  sound.loops = 3;
  ASSERT_TRUE(rendering::render_song(sound).ok);
  EXPECT_EQ(read_sound(sound.out_path).samples.size(), pass_time(4) * 44100 / host::MASTER_HZ);

  rendering::RenderSettings vgm = settings_for(dir, "three.vgm");
  vgm.loops = 3;
  const rendering::RenderOutcome outcome = rendering::render_song(vgm);
  ASSERT_TRUE(outcome.ok) << outcome.error;
  EXPECT_TRUE(outcome.looped);
  EXPECT_EQ(outcome.loop_cycles, pass_time(2));
  const Bytes f = read_bytes(vgm.out_path);
  auto word = [&](size_t at) {
    return f[at] | f[at + 1] << 8 | f[at + 2] << 16 | uint32_t(f[at + 3]) << 24;
  };
  EXPECT_EQ(word(0x18), soundfiles::VgmWriter::sample_at(pass_time(4)));
  EXPECT_EQ(word(0x20), word(0x18) - soundfiles::VgmWriter::sample_at(pass_time(2)));

  vgm.loops = 1;
  EXPECT_FALSE(rendering::render_song(vgm).looped) << "one pass has nothing to loop to";
}

// --fade: frame i of the last F keeps (frames - i) / F of itself; the
// frames before are untouched.
TEST(RenderFiles, FadeFallsLinearlyToSilence) {
  TempDir dir;
  rendering::RenderSettings plain = settings_for(dir, "plain.wav");
  plain.seconds = 2;
  rendering::RenderSettings faded = plain;
  faded.out_path = dir.file("faded.wav");
  faded.fade = 1.5;
  ASSERT_TRUE(rendering::render_song(plain).ok);
  ASSERT_TRUE(rendering::render_song(faded).ok);
  const std::vector<int16_t> a = read_sound(plain.out_path).samples;
  const std::vector<int16_t> b = read_sound(faded.out_path).samples;
  ASSERT_EQ(a.size(), b.size());
  const int64_t frames = int64_t(a.size());
  const int64_t fade = 66150;
  size_t changed = 0;
  for (int64_t i = 0; i < frames; ++i) {
    const int64_t expected = i < frames - fade ? a[size_t(i)] : a[size_t(i)] * (frames - i) / fade;
    ASSERT_EQ(b[size_t(i)], expected) << "frame " << i;
    changed += a[size_t(i)] != b[size_t(i)];
  }
  EXPECT_GT(changed, size_t(fade / 2));
}

// --dac for a song as for a VGM file: every sample of the chip's own rate
// is the linear one after the DAC's rounding.
TEST(RenderFiles, DacRoundsTheSongsOutputAsTheChipsDacDoes) {
  TempDir dir;
  rendering::RenderSettings linear = settings_for(dir, "linear.wav");
  linear.seconds = 2;
  linear.rate = audio::NATIVE_RATE;
  rendering::RenderSettings rounded = linear;
  rounded.out_path = dir.file("rounded.wav");
  rounded.dac = true;
  ASSERT_TRUE(rendering::render_song(linear).ok);
  ASSERT_TRUE(rendering::render_song(rounded).ok);
  const std::vector<int16_t> a = read_sound(linear.out_path).samples;
  const std::vector<int16_t> b = read_sound(rounded.out_path).samples;
  ASSERT_EQ(a.size(), b.size());
  size_t changed = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    ASSERT_EQ(b[i], chip::dac_round(a[i])) << "sample " << i;
    changed += a[i] != b[i];
  }
  EXPECT_GT(changed, a.size() / 10) << "the melody is loud enough to be rounded";
}

TEST(RenderFiles, SoundFilesCarryTheSongsTitle) {
  TempDir dir;
  for (const char* out : {"tagged.wav", "tagged.flac"}) {
    rendering::RenderSettings settings = settings_for(dir, out);
    settings.seconds = 0.5;
    ASSERT_TRUE(rendering::render_song(settings).ok) << out;
    EXPECT_EQ(read_sound(settings.out_path).title, "melody") << out;
    settings.title = "Canon in D";
    ASSERT_TRUE(rendering::render_song(settings).ok) << out;
    EXPECT_EQ(read_sound(settings.out_path).title, "Canon in D") << out;
  }
}

// Data that would pass RIFF's 32-bit sizes makes the file RF64 from the
// start; libsndfile reads it back.
TEST(RenderFiles, WavPast4GiBIsWrittenAsRf64) {
  const uint64_t riff_most = (0xFFFFFFFFull - (1 << 16)) / 2;
  EXPECT_FALSE(soundfiles::needs_rf64(riff_most));
  EXPECT_TRUE(soundfiles::needs_rf64(riff_most + 1));
  EXPECT_TRUE(soundfiles::needs_rf64(uint64_t(86400) * 44100));

  TempDir dir;
  const std::string path = dir.file("big.wav");
  {
    soundfiles::OutputFile out;
    ASSERT_TRUE(out.open(path));
    soundfiles::SoundFileWriter file;
    ASSERT_TRUE(file.open(out, soundfiles::OutputKind::wav, 44100, riff_most + 1, "big"))
        << file.error();
    const std::vector<int16_t> samples(1000, 1234);
    ASSERT_TRUE(file.write(samples.data(), samples.size()));
    ASSERT_TRUE(file.close()) << file.error();
    ASSERT_TRUE(out.close());
  }
  const Bytes f = read_bytes(path);
  ASSERT_GT(f.size(), 4u);
  EXPECT_EQ(std::string(f.begin(), f.begin() + 4), "RF64");
  const Sound sound = read_sound(path);
  EXPECT_EQ(sound.format & SF_FORMAT_TYPEMASK, SF_FORMAT_RF64);
  EXPECT_EQ(sound.samples, std::vector<int16_t>(1000, 1234));
}

}  // namespace
