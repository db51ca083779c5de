// The MIDI reader: running status, meta and system exclusive events
// stepped over, unknown chunks skipped, and every broken file refused
// with a reason rather than read out of bounds.
#include "midiimport/midi_file.h"

#include <gtest/gtest.h>

#include "tests/midiimport/midi_fixture.h"

namespace {

using midiimport::MidiFile;
using midiimport::MidiKind;
using midiimport::read_midi;

// A file of one track whose bytes are given as they are, format 0.
std::vector<uint8_t> raw_file(const std::vector<uint8_t>& track, uint16_t division = 480) {
  std::vector<uint8_t> b = {
      'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, uint8_t(division >> 8), uint8_t(division)};
  const uint32_t n = static_cast<uint32_t>(track.size());
  b.insert(b.end(),
           {'M', 'T', 'r', 'k', uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
  b.insert(b.end(), track.begin(), track.end());
  return b;
}

TEST(MidiFile, RunningStatusCarriesNotesAndAVelocityOfZeroEndsOne) {
  // On 60, off 60 by velocity 0, on 62, off 62: one status byte for all.
  const std::vector<uint8_t> bytes = raw_file(
      {0x00, 0x90, 60, 64, 0x78, 60, 0, 0x00, 62, 64, 0x78, 62, 0, 0x00, 0xFF, 0x2F, 0x00});
  MidiFile f;
  std::string why;
  ASSERT_TRUE(read_midi(bytes.data(), bytes.size(), &f, &why)) << why;
  ASSERT_EQ(f.events.size(), 4u);
  const MidiKind kinds[] = {MidiKind::note_on, MidiKind::note_off, MidiKind::note_on,
                            MidiKind::note_off};
  const uint64_t ticks[] = {0, 120, 120, 240};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(f.events[i].kind, kinds[i]) << i;
    EXPECT_EQ(f.events[i].tick, ticks[i]) << i;
  }
}

TEST(MidiFile, StepsOverWhatItDoesNotUse) {
  // A controller, a pitch bend, aftertouch, system exclusive, a text
  // meta event, then a program change and a tempo; an unknown chunk
  // before the track.
  std::vector<uint8_t> track = {0x00, 0xB0, 7,    100,  0x00, 0xE0, 0,    64,   0x00, 0xD0,
                                5,    0x00, 0xA0, 60,   3,    0x00, 0xF0, 0x02, 0x7E, 0xF7,
                                0x00, 0xFF, 0x01, 0x02, 'h',  'i',  0x00, 0xC1, 33,   0x00,
                                0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x2F, 0x00};
  std::vector<uint8_t> bytes = raw_file(track);
  bytes.insert(bytes.begin() + 14, {'X', 'Y', 'Z', 'W', 0, 0, 0, 2, 1, 2});
  MidiFile f;
  std::string why;
  ASSERT_TRUE(read_midi(bytes.data(), bytes.size(), &f, &why)) << why;
  ASSERT_EQ(f.events.size(), 2u);
  EXPECT_EQ(f.events[0].kind, MidiKind::program);
  EXPECT_EQ(f.events[0].channel, 1);
  EXPECT_EQ(f.events[0].key, 33);
  EXPECT_EQ(f.events[1].kind, MidiKind::tempo);
  EXPECT_EQ(f.events[1].tempo, 500000u);
}

TEST(MidiFile, TempoChangesSetTheClock) {
  midi_fixture::Track t;
  t.tempo(0, 500000);
  t.tempo(480, 1000000);
  t.event(1440, {0x90, 60, 1});
  const std::vector<uint8_t> bytes = midi_fixture::file({t});
  MidiFile f;
  std::string why;
  ASSERT_TRUE(read_midi(bytes.data(), bytes.size(), &f, &why)) << why;
  const midiimport::MidiClock clock(f);
  EXPECT_DOUBLE_EQ(clock.seconds(240), 0.25);
  EXPECT_DOUBLE_EQ(clock.seconds(480), 0.5);
  EXPECT_DOUBLE_EQ(clock.seconds(1440), 2.5);
}

struct BrokenCase {
  const char* name;
  std::vector<uint8_t> bytes;
};

const std::vector<uint8_t> kEnd = {0x00, 0xFF, 0x2F, 0x00};

std::vector<BrokenCase> broken_cases() {
  std::vector<uint8_t> format2 = raw_file(kEnd);
  format2[9] = 2;
  std::vector<uint8_t> cut = raw_file({0x00, 0x90, 60, 64});
  cut.resize(cut.size() - 1);
  std::vector<uint8_t> missing_track = raw_file(kEnd);
  missing_track[11] = 2;
  return {
      {"NoHeader", {'M', 'T', 'r', 'k', 0, 0, 0, 0}},
      {"FormatTwo", format2},
      {"ZeroDivision", raw_file(kEnd, 0)},
      {"DataWithoutAStatus", raw_file({0x00, 60, 64, 0x00, 0xFF, 0x2F, 0x00})},
      {"ChunkPastTheEnd", cut},
      {"NoteCutAtTheTrackEnd", raw_file({0x00, 0x90, 60})},
      {"DeltaOfFiveBytes", raw_file({0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 60, 64})},
      {"MetaPastTheTrack", raw_file({0x00, 0xFF, 0x01, 0x10, 'a'})},
      {"SysexPastTheTrack", raw_file({0x00, 0xF0, 0x7F, 0x00})},
      {"DataByteWithTopBit", raw_file({0x00, 0x90, 0x80, 64})},
      {"FewerTracksThanTheHeaderSays", missing_track},
  };
}

class BrokenMidi : public testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenMidi, IsRefusedWithAReason) {
  const std::vector<uint8_t>& bytes = GetParam().bytes;
  // A buffer of exactly the file's size, so that a read past it is caught.
  std::vector<uint8_t> exact(bytes);
  MidiFile f;
  std::string why;
  EXPECT_FALSE(read_midi(exact.data(), exact.size(), &f, &why));
  EXPECT_FALSE(why.empty());
}

INSTANTIATE_TEST_SUITE_P(Files, BrokenMidi, testing::ValuesIn(broken_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
