// Voices picked out of a rendering: a muted voice is left out of the sum
// and nothing else, so a voice alone plus the mix without it is the mix,
// sample for sample, for songs and VGM files alike; the stems and their
// names; and the settings that cannot pick out voices.
#include "rendering/voices.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "rendering/song_render.h"
#include "rendering/vgm_render.h"
#include "tests/support/case_name.h"
#include "tests/support/sound_reader.h"
#include "tests/support/test_songs.h"

namespace {

using namespace audio_test;
using rendering::RenderOutcome;
using rendering::RenderSettings;
using rendering::SettingsFault;
using test_support::CaseName;

// Heard on both operators (one-operator drums sound the modulator), each
// 9 dB down, so that seven voices at once stay clear of the 16-bit bound.
InstrumentRecord heard_instrument() {
  InstrumentRecord r = sine_instrument(12, 8);
  r.mod_level = 12;
  r.mod_release = 8;
  return r;
}

// Two melodic voices and the five drums, overlapping.
Bytes rhythm_song() {
  std::vector<Bytes> events;
  for (uint8_t v : {0, 1, 6, 7, 8, 9, 10}) events.push_back(ev_instrument(v, 0));
  events.insert(events.end(), {ev_note(0, 60, 6), ev_note(1, 67, 4), ev_note(6, 36, 2),
                               ev_note(8, 45, 3), ev_note(10, 60, 1), ev_wait(2), ev_note(7, 60, 2),
                               ev_note(9, 60, 3), ev_note(10, 60, 1), ev_wait(2), ev_note(6, 38, 2),
                               ev_note(8, 50, 2), ev_wait(4), ev_end()});
  return song_image(1, {heard_instrument()}, events);
}

// The rhythm song, and the same as our VGM rendering of it.
struct Inputs {
  TempDir dir;
  std::string song = dir.file("drums.scr");
  std::string vgm = dir.file("drums.vgm");
  Inputs() {
    write_bytes(song, rhythm_song());
    RenderSettings s;
    s.input_path = song;
    s.out_path = vgm;
    EXPECT_TRUE(rendering::render_song(s).ok);
  }
};

RenderOutcome render(const std::string& in, const std::string& out, uint16_t muted,
                     bool stems = false) {
  RenderSettings s;
  s.input_path = in;
  s.out_path = out;
  if (out == "-") s.kind = soundfiles::OutputKind::wav;
  s.rate = audio::NATIVE_RATE;
  s.muted_voices = muted;
  s.stems = stems;
  const bool vgm = in.size() > 4 && in.substr(in.size() - 4) == ".vgm";
  return vgm ? rendering::render_vgm(s) : rendering::render_song(s);
}

std::vector<int16_t> samples(const std::string& path) { return read_sound(path).samples; }

std::vector<int16_t> sum(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
  std::vector<int16_t> s(a.size());
  for (size_t i = 0; i < a.size(); ++i) s[i] = int16_t(a[i] + b[i]);
  return s;
}

bool silent(const std::vector<int16_t>& x) {
  for (int16_t v : x)
    if (v != 0) return false;
  return true;
}

struct InputCase {
  const char* name;
  bool vgm;
};

class VoicesTest : public ::testing::TestWithParam<InputCase> {};

// Each voice alone, plus the mix with it muted, is the mix; the pairs on
// one channel's operators (7 and 10, 8 and 9) included.
TEST_P(VoicesTest, AVoiceAlonePlusTheMixWithoutItIsTheMix) {
  Inputs in;
  const std::string& input = GetParam().vgm ? in.vgm : in.song;
  ASSERT_TRUE(render(input, in.dir.file("mix.wav"), 0).ok);
  const std::vector<int16_t> mix = samples(in.dir.file("mix.wav"));
  ASSERT_FALSE(mix.empty());
  for (unsigned v : {0u, 1u, 6u, 7u, 8u, 9u, 10u}) {
    SCOPED_TRACE("voice " + std::to_string(v));
    ASSERT_TRUE(render(input, in.dir.file("alone.wav"), rendering::ALL_VOICES & ~(1u << v)).ok);
    ASSERT_TRUE(render(input, in.dir.file("without.wav"), uint16_t(1u << v)).ok);
    const std::vector<int16_t> alone = samples(in.dir.file("alone.wav"));
    const std::vector<int16_t> without = samples(in.dir.file("without.wav"));
    ASSERT_EQ(alone.size(), mix.size());
    ASSERT_EQ(without.size(), mix.size());
    EXPECT_FALSE(silent(alone));
    EXPECT_NE(without, mix);
    EXPECT_EQ(sum(alone, without), mix);
  }
}

// --stems: one file per voice of the input, named after OUT, each that
// voice alone, all of them adding up to the mix; muted voices get none.
TEST_P(VoicesTest, StemsAreEachVoiceAloneAndAddUpToTheMix) {
  Inputs in;
  const std::string& input = GetParam().vgm ? in.vgm : in.song;
  ASSERT_TRUE(render(input, in.dir.file("mix.wav"), 0).ok);
  const std::vector<int16_t> mix = samples(in.dir.file("mix.wav"));
  const RenderOutcome outcome = render(input, in.dir.file("out.wav"), 1u << 2, true);
  ASSERT_TRUE(outcome.ok) << outcome.error;
  std::vector<std::string> expected;
  for (unsigned v = 0; v < 11; ++v)
    if (v != 2) expected.push_back(in.dir.file("out-voice" + std::to_string(v) + ".wav"));
  EXPECT_EQ(outcome.stems, expected);
  EXPECT_FALSE(std::filesystem::exists(in.dir.file("out.wav")));
  EXPECT_FALSE(std::filesystem::exists(in.dir.file("out-voice2.wav")));
  std::vector<int16_t> total(mix.size());
  for (unsigned v : {0u, 1u, 6u, 7u, 8u, 9u, 10u}) {
    SCOPED_TRACE("voice " + std::to_string(v));
    const std::vector<int16_t> stem =
        samples(in.dir.file("out-voice" + std::to_string(v) + ".wav"));
    ASSERT_TRUE(render(input, in.dir.file("alone.wav"), rendering::ALL_VOICES & ~(1u << v)).ok);
    EXPECT_EQ(stem, samples(in.dir.file("alone.wav")));
    total = sum(total, stem);
  }
  EXPECT_EQ(total, mix);
}

INSTANTIATE_TEST_SUITE_P(Inputs, VoicesTest,
                         ::testing::Values(InputCase{"song", false}, InputCase{"vgm", true}),
                         CaseName());

// A melodic song's stems are its nine voices.
TEST(Stems, AMelodicSongHasNineVoices) {
  TempDir dir;
  write_bytes(dir.file("melody.scr"), melody());
  const RenderOutcome outcome = render(dir.file("melody.scr"), dir.file("m.flac"), 0, true);
  ASSERT_TRUE(outcome.ok) << outcome.error;
  ASSERT_EQ(outcome.stems.size(), 9u);
  EXPECT_EQ(outcome.stems.back(), dir.file("m-voice8.flac"));
  EXPECT_TRUE(silent(samples(dir.file("m-voice5.flac"))));
  EXPECT_FALSE(silent(samples(dir.file("m-voice1.flac"))));
}

struct StemNameCase {
  const char* name;
  const char* out;
  unsigned voice;
  const char* stem;
};

class StemNameTest : public ::testing::TestWithParam<StemNameCase> {};

TEST_P(StemNameTest, TakesTheVoiceBeforeTheExtension) {
  EXPECT_EQ(rendering::stem_path(GetParam().out, GetParam().voice), GetParam().stem);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Names, StemNameTest, ::testing::Values(
    StemNameCase{"extension",        "out.wav",         3,  "out-voice3.wav"},
    StemNameCase{"folder",           "dir/song.flac",   10, "dir/song-voice10.flac"},
    StemNameCase{"two_dots",         "a.b.wav",         0,  "a.b-voice0.wav"},
    StemNameCase{"no_extension",     "out",             7,  "out-voice7"},
    StemNameCase{"dot_in_the_folder", "d.x/out",        1,  "d.x/out-voice1"},
    StemNameCase{"leading_dot",      "dir/.wav",        2,  "dir/.wav-voice2"}),
    CaseName());
// clang-format on

struct RefusalCase {
  const char* name;
  const char* out;
  uint16_t muted;
  bool stems;
  SettingsFault fault;
};

class VoiceRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

// Refused before any file is made.
TEST_P(VoiceRefusalTest, IsRefusedWithItsFault) {
  Inputs in;
  const RefusalCase& c = GetParam();
  const RenderOutcome outcome =
      render(in.song, c.out[0] == '-' ? "-" : in.dir.file(c.out), c.muted, c.stems);
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.fault, c.fault);
  EXPECT_FALSE(outcome.error.empty());
  EXPECT_FALSE(std::filesystem::exists(in.dir.file("x.vgm")));
  EXPECT_FALSE(std::filesystem::exists(in.dir.file("x-voice0.vgm")));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Settings, VoiceRefusalTest, ::testing::Values(
    RefusalCase{"muted_to_vgm",  "x.vgm", 1 << 3,  false, SettingsFault::voices_on_vgm},
    RefusalCase{"stems_to_vgm",  "x.vgm", 0,       true,  SettingsFault::voices_on_vgm},
    RefusalCase{"past_voice_10", "x.wav", 1 << 11, false, SettingsFault::voice_range},
    RefusalCase{"stems_to_a_stream", "-", 0,       true,  SettingsFault::stems_to_stream},
    RefusalCase{"every_stem_muted", "x.wav", 0x7FF, true, SettingsFault::no_stems}),
    CaseName());
// clang-format on

// A melodic song has no voice 9 or 10 to make a stem of.
TEST(Stems, NoneWhenOnlyVoicesPastTheModeSound) {
  TempDir dir;
  write_bytes(dir.file("melody.scr"), melody());
  const RenderOutcome outcome = render(dir.file("melody.scr"), dir.file("m.wav"), 0x1FF, true);
  EXPECT_EQ(outcome.fault, SettingsFault::no_stems);
  EXPECT_FALSE(std::filesystem::exists(dir.file("m-voice0.wav")));
}

}  // namespace
