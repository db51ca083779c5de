// The song files the conversion writes for well-formed scores: header,
// instrument table and the event stream of the tick loop.
#include <gtest/gtest.h>

#include <functional>

#include "converter/converter_core.h"
#include "tests/converter/fixtures.h"
#include "tests/support/case_name.h"

namespace {

using rolwriter::Score;

// Converts scores built in memory against the four-instrument test bank and compares the song
// bytes with streams spelled out by hand. In the parameterised suite a case's build function fills
// a fresh score, convert runs it, and stream_of cuts off the header and table so that only events
// are compared. In those bytes 0x00 opens a note, 0x02 an instrument change, 0x03 a wait and 0x04
// the end, with 16-bit values low byte first.
memory_conversion convert(const Score& score) {
  // Both buffers are named locals because convert_in_memory gets bare pointers and sizes, which
  // must stay valid during the call.
  Bytes rol = bytes_of(score);
  Bytes bank = test_bank_bytes();
  return convert_in_memory(rol.data(), rol.size(), bank.data(), bank.size());
}

// The event stream: what follows the instrument table.
Bytes stream_of(const memory_conversion& c) {
  // The header takes 2 bytes and each record 28, so with one instrument the stream starts at byte
  // 30.
  size_t start = 2 + 28 * size_t{c.song.at(1)};
  return Bytes(c.song.begin() + static_cast<ptrdiff_t>(start), c.song.end());
}

TEST(SongFile, WorkedExampleGivesTheExact55Bytes) {
  memory_conversion c = convert(worked_example_score());
  EXPECT_EQ(c.status, 0);
  EXPECT_EQ(c.printed, "Searching for PIANO...\nOkey dokey.\n");
  EXPECT_EQ(c.song, worked_example_song());
}

struct StreamCase {
  const char* name;
  std::function<void(Score&)> build;
  uint8_t rhythm_flag;
  // Counts table records, not changes in the stream: a name whose change is never written still
  // takes a record.
  uint8_t instrument_count;
  Bytes stream;
};

class EventStream : public testing::TestWithParam<StreamCase> {};

TEST_P(EventStream, WritesTheExpectedEvents) {
  const StreamCase& t = GetParam();
  Score s;
  // A mode byte of 0 gives rhythm flag 1, so the two are opposites.
  s.mode = t.rhythm_flag ? 0 : 1;
  t.build(s);
  memory_conversion c = convert(s);
  ASSERT_EQ(c.status, 0) << c.printed;
  ASSERT_GE(c.song.size(), 2u);
  EXPECT_EQ(c.song[0], t.rhythm_flag);
  EXPECT_EQ(c.song[1], t.instrument_count);
  EXPECT_EQ(stream_of(c), t.stream);
}

// clang-format off
const StreamCase stream_cases[] = {
    {"RestsOnlyMelodicIsThreeBytes", [](Score& s) { s.voices[0].notes = {{0, 3}, {0, 2}}; }, 0, 0, {0x04}},
    {"NothingAtAllInRhythmMode", [](Score&) {}, 1, 0, {0x04}},
    {"FirstEventsAtTick5StartWithAWait",
     [](Score& s) {
       // Voice 2 starts at tick 5 and voice 4 at tick 7, so the waits are 5 and then 2: each
       // counts from the previous event, not from the start.
       s.voices[2].notes = {{0, 5}, {50, 2}};
       s.voices[4].notes = {{0, 7}, {52, 1}};
       s.voices[4].instruments = {{5, "BASS"}};
     },
     0, 1, {0x03, 0x05, 0x00, 0x00, 0x02, 0x32, 0x02, 0x00, 0x02, 0x04, 0x00, 0x03, 0x02, 0x00, 0x00, 0x04, 0x34, 0x01, 0x00, 0x04}},
    {"SameTickNotesStandTogetherLowerVoiceFirst",
     [](Score& s) {
       // Voice 3 is filled first to show that the order in the stream comes from the voice number.
       s.voices[3].notes = {{64, 2}};
       s.voices[1].notes = {{60, 2}};
     },
     0, 0, {0x00, 0x01, 0x3C, 0x02, 0x00, 0x00, 0x03, 0x40, 0x02, 0x00, 0x04}},
    {"SecondInstrumentAtTheSameTickBlocksTheRest",
     [](Score& s) {
       // Only one change per voice is taken at a tick. FLUTE is still pending when tick 0 has
       // passed, so it never matches and BASS at tick 4 waits behind it.
       s.voices[0].notes = {{60, 8}};
       s.voices[0].instruments = {{0, "PIANO"}, {0, "FLUTE"}, {4, "BASS"}};
     },
     0, 3, {0x02, 0x00, 0x00, 0x00, 0x00, 0x3C, 0x08, 0x00, 0x04}},
    {"InstrumentTicksThatGoBackBlockTheRest",
     [](Score& s) {
       // After PIANO at tick 4 the next change asks for tick 2, which is gone, so BASS at 6 is
       // never reached.
       s.voices[0].notes = {{60, 8}};
       s.voices[0].instruments = {{4, "PIANO"}, {2, "FLUTE"}, {6, "BASS"}};
     },
     0, 3, {0x00, 0x00, 0x3C, 0x08, 0x00, 0x03, 0x04, 0x00, 0x02, 0x00, 0x00, 0x04}},
    {"InstrumentAtTheLastTickIsWrittenLaterOnesNot",
     [](Score& s) {
       // The loop runs up to and including the voice's note ticks: with 4 ticks, the change at 4
       // is written and the one at 5 is not.
       s.voices[0].notes = {{60, 4}};
       s.voices[0].instruments = {{4, "PIANO"}, {5, "FLUTE"}};
     },
     0, 2, {0x00, 0x00, 0x3C, 0x04, 0x00, 0x03, 0x04, 0x00, 0x02, 0x00, 0x00, 0x04}},
    {"EndedVoiceStillChangesInstrument",
     [](Score& s) {
       // The longest voice sets the length: voice 0 ends at tick 2, but voice 1 keeps the loop
       // going past tick 3.
       s.voices[0].notes = {{60, 2}};
       s.voices[0].instruments = {{3, "FLUTE"}};
       s.voices[1].notes = {{62, 6}};
     },
     0, 1, {0x00, 0x00, 0x3C, 0x02, 0x00, 0x00, 0x01, 0x3E, 0x06, 0x00, 0x03, 0x03, 0x00, 0x02, 0x00, 0x00, 0x04}},
    {"MelodicModeEntersButSkipsVoices9And10",
     [](Score& s) {
       // ORGAN and BASS both enter the table, giving a count of 2, yet melodic mode writes events
       // for voices 0 to 8 only.
       s.voices[9].notes = {{60, 2}};
       s.voices[9].instruments = {{0, "ORGAN"}};
       s.voices[10].instruments = {{0, "BASS"}};
       s.voices[8].notes = {{61, 1}};
     },
     0, 2, {0x00, 0x08, 0x3D, 0x01, 0x00, 0x04}},
    {"RhythmModeWalksVoices9And10",
     [](Score& s) {
       s.voices[9].notes = {{60, 2}};
       s.voices[10].instruments = {{1, "BASS"}};
     },
     1, 1, {0x00, 0x09, 0x3C, 0x02, 0x00, 0x03, 0x01, 0x00, 0x02, 0x0A, 0x00, 0x04}},
    {"NoPositiveNoteTicksGivesTickZeroOnly",
     [](Score& s) {
       // Even a negative length leaves tick 0 to be walked, so both changes there are written and
       // the one at tick 1 is not.
       s.voices[0].note_ticks = -5;
       s.voices[0].instruments = {{0, "PIANO"}, {1, "FLUTE"}};
       s.voices[1].instruments = {{0, "FLUTE"}};
     },
     0, 2, {0x02, 0x00, 0x00, 0x02, 0x01, 0x01, 0x04}},
    {"RestsInARowGiveOneWait",
     [](Score& s) {
       // The rests of 2, 3 and 1 follow a note of 1 tick, so the next note starts at tick 7 and a
       // single wait of 7 covers them.
       s.voices[0].notes = {{60, 1}, {0, 2}, {0, 3}, {0, 1}, {62, 1}};
       s.voices[5].notes = {{0, 3}, {0, 1}};
     },
     0, 0, {0x00, 0x00, 0x3C, 0x01, 0x00, 0x03, 0x07, 0x00, 0x00, 0x00, 0x3E, 0x01, 0x00, 0x04}},
    {"NoteNumberKeepsItsLow8BitsDurationKeepsAll16",
     [](Score& s) { s.voices[0].notes = {{0x1234, 0x0102}}; },
     0, 0, {0x00, 0x00, 0x34, 0x02, 0x01, 0x04}},
    {"ZeroAndNegativeDurationsLastOneTick",
     [](Score& s) {
       // The notes start at ticks 0, 1 and 2, while the stream keeps the durations as given: -3 is
       // written as FD FF.
       s.voices[0].notes = {{60, 0}, {61, -3}, {62, 6}};
     },
     0, 0, {0x00, 0x00, 0x3C, 0x00, 0x00, 0x03, 0x01, 0x00, 0x00, 0x00, 0x3D, 0xFD, 0xFF, 0x03, 0x01, 0x00, 0x00, 0x00, 0x3E, 0x06, 0x00, 0x04}},
    {"OvershootingDurationsAllBelongToTheList",
     [](Score& s) {
       // The third note starts at tick 8, before the limit of 10, so it is played although it
       // would end at 12. The limit still decides the changes: 10 is written, 11 is not.
       s.voices[0].notes = {{60, 4}, {61, 4}, {62, 4}};
       s.voices[0].note_ticks = 10;
       s.voices[1].instruments = {{10, "BASS"}, {11, "PIANO"}};
     },
     0, 2,
     {0x00, 0x00, 0x3C, 0x04, 0x00, 0x03, 0x04, 0x00, 0x00, 0x00, 0x3D, 0x04, 0x00, 0x03, 0x04, 0x00, 0x00, 0x00, 0x3E,
      0x04, 0x00, 0x03, 0x02, 0x00, 0x02, 0x01, 0x00, 0x04}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, EventStream, testing::ValuesIn(stream_cases),
                         test_support::CaseName());

TEST(SongFile, ModeByteSetsTheRhythmFlag) {
  for (auto [mode, flag] : {std::pair{0, 1}, {1, 0}, {7, 0}, {255, 0}}) {
    Score s;
    s.mode = static_cast<uint8_t>(mode);
    memory_conversion c = convert(s);
    EXPECT_EQ(c.song, (Bytes{static_cast<uint8_t>(flag), 0x00, 0x04})) << "mode byte " << mode;
  }
}

TEST(SongFile, UnreadHeaderBytesAndSteppedOverEventsChangeNothing) {
  Score plain = worked_example_score();
  Score busy = plain;
  busy.tempo_events = 3;
  for (auto& v : busy.voices) v.volume_events = 2, v.pitch_events = 1;
  Bytes rol = bytes_of(busy);
  // Everything before the tempo count at offset 201 is scrambled except byte 53, the mode, which
  // decides the rhythm flag.
  for (size_t i = 0; i < 201; ++i) {
    if (i != 53) rol[i] = static_cast<uint8_t>(0xA5 ^ i);
  }
  Bytes bank = test_bank_bytes();
  memory_conversion c = convert_in_memory(rol.data(), rol.size(), bank.data(), bank.size());
  EXPECT_EQ(c.song, worked_example_song());
}

}  // namespace
