// Scores and banks that do not follow their layout, and song files that
// cannot be written: always one message, status 255, no read outside the
// given bytes (the sanitizer build checks that), and a score is checked
// in full before the song file is opened.
#include <gtest/gtest.h>

#include <functional>

#include "converter/converter_core.h"
#include "tests/converter/fixtures.h"
#include "tests/support/case_name.h"

namespace {

using rolwriter::Score;

// A score that exercises every part of the layout.
Score busy_score() {
  Score s = worked_example_score();
  s.tempo_events = 2;
  s.voices[3].volume_events = 2;
  s.voices[7].pitch_events = 1;
  s.voices[10].notes = {{40, 3}};
  s.voices[10].instruments = {{0, "BASS"}, {2, "FLUTE"}};
  s.voices[10].volume_events = 1;
  s.voices[10].pitch_events = 2;
  return s;
}

memory_conversion convert_score_bytes(const Bytes& rol) {
  memory_files files;
  files.score = rol;
  files.bank = test_bank_bytes();
  return convert_in_memory(files);
}

TEST(MalformedScore, EveryTruncationIsRefusedBeforeTheOutputIsOpened) {
  Bytes rol = bytes_of(busy_score());
  ASSERT_EQ(convert_score_bytes(rol).status, 0);
  for (size_t length = 1; length < rol.size(); ++length) {
    memory_conversion c =
        convert_score_bytes(Bytes(rol.begin(), rol.begin() + static_cast<ptrdiff_t>(length)));
    ASSERT_EQ(c.status, 255) << "length " << length;
    ASSERT_EQ(c.printed, "Error reading .rol\n") << "length " << length;
    ASSERT_FALSE(c.output_created) << "length " << length;
  }
}

struct LayoutCase {
  const char* name;
  std::function<void(Score&)> damage;
  std::function<void(Bytes&)> patch = [](Bytes&) {};
};

rolwriter::Voice only_notes(std::vector<rolwriter::Note> notes, int16_t note_ticks) {
  rolwriter::Voice v;
  v.notes = std::move(notes);
  v.note_ticks = note_ticks;
  return v;
}

class BrokenLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(BrokenLayout, IsRefusedBeforeTheOutputIsOpened) {
  Score s = busy_score();
  GetParam().damage(s);
  Bytes rol = bytes_of(s);
  GetParam().patch(rol);
  memory_conversion c = convert_score_bytes(rol);
  EXPECT_EQ(c.status, 255);
  EXPECT_EQ(c.printed, "Error reading .rol\n");
  EXPECT_FALSE(c.output_created);
}

// clang-format off
const LayoutCase layout_cases[] = {
    {"NegativeTempoCount", [](Score& s) { s.tempo_events = -1; }},
    {"TempoCountPastTheEnd", [](Score&) {}, [](Bytes& b) { b[201] = 0xFF, b[202] = 0x7F; }},
    {"NegativeInstrumentCount", [](Score& s) { s.voices[2].instrument_count = -1; }},
    {"InstrumentCountPastTheEnd", [](Score& s) { s.voices[10].instrument_count = 200; }},
    {"NegativeVolumeCount", [](Score& s) { s.voices[5].volume_events = -2; }},
    {"NegativePitchCountOnTheLastVoice", [](Score& s) { s.voices[10].pitch_events = -1; }},
    // The last voice alone, so that only zero bytes follow its notes.
    {"NoteTicksBeyondTheNotesRunOffTheEnd", [](Score& s) { s.voices[10] = only_notes({{40, 3}}, 32767); }},
    {"NoteListOfZeroDurationsRunsOffTheEnd", [](Score& s) { s.voices[10] = only_notes({{60, 0}, {0, 0}}, 1); }},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, BrokenLayout, testing::ValuesIn(layout_cases),
                         test_support::CaseName());

TEST(NegativeDurations, TheLoopTakesNoMoreNotesThanTheIndexCounted) {
  // -30000 twice wraps the index's 16-bit sum to 5536, past the voice's
  // 100 ticks: the list is two records long. The loop lets each last one
  // tick and must then not read on into the bytes that follow the list;
  // those are filled with what would read as notes 0x4141.
  Score s;
  s.voices[0].notes = {{60, -30000}, {62, -30000}};
  s.voices[0].note_ticks = 100;
  Bytes rol = bytes_of(s);
  const size_t after_list = 203 + 15 + 2 + 2 * 4;
  std::fill(rol.begin() + after_list, rol.begin() + after_list + 15, 0x41);
  memory_conversion c = convert_score_bytes(rol);
  EXPECT_EQ(c.status, 0);
  EXPECT_EQ(c.song, (Bytes{0x00, 0x00, 0x00, 0x00, 0x3C, 0xD0, 0x8A, 0x03, 0x01, 0x00, 0x00, 0x00,
                           0x3E, 0xD0, 0x8A, 0x04}));
}

TEST(MalformedBank, EveryTruncationGivesOneReadError) {
  Score s;
  s.voices[0].instruments = {{0, "ORGAN"}};  // the bank's last name and data record
  memory_files files;
  files.score = bytes_of(s);
  Bytes bank = test_bank_bytes();
  files.bank = bank;
  ASSERT_EQ(convert_in_memory(files).status, 0);
  for (size_t length = 0; length < bank.size(); ++length) {
    files.bank = Bytes(bank.begin(), bank.begin() + static_cast<ptrdiff_t>(length));
    memory_conversion c = convert_in_memory(files);
    ASSERT_EQ(c.status, 255) << "length " << length;
    ASSERT_EQ(c.printed, "Searching for ORGAN...\nError reading bank file.\n")
        << "length " << length;
    ASSERT_EQ(c.song, (Bytes{0x00, 0x01})) << "length " << length;
  }
}

struct PositionCase {
  const char* name;
  size_t offset;  // where in the bank the value goes
  std::vector<uint8_t> value;
};

class BankPosition : public testing::TestWithParam<PositionCase> {};

TEST_P(BankPosition, OutsideTheFileIsAReadError) {
  Score s;
  s.voices[0].instruments = {{0, "FLUTE"}};
  memory_files files;
  files.score = bytes_of(s);
  Bytes bank = test_bank_bytes();
  std::copy(GetParam().value.begin(), GetParam().value.end(),
            bank.begin() + static_cast<ptrdiff_t>(GetParam().offset));
  files.bank = bank;
  memory_conversion c = convert_in_memory(files);
  EXPECT_EQ(c.status, 255);
  EXPECT_EQ(c.printed, "Searching for FLUTE...\nError reading bank file.\n");
  EXPECT_EQ(c.song, (Bytes{0x00, 0x01}));
}

// clang-format off
const PositionCase position_cases[] = {
    {"NameListFarBeyond", 12, {0xF0, 0xFF, 0xFF, 0xFF}},
    {"DataAreaFarBeyond", 16, {0xFF, 0xFF, 0xFF, 0xFF}},
    {"DataIndexBeyond", rolwriter::BANK_NAME_LIST + 12, {0xFF, 0xFF}},
    {"DataAreaJustPastTheEnd", 16, {0x90, 0x01, 0x00, 0x00}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, BankPosition, testing::ValuesIn(position_cases),
                         test_support::CaseName());

TEST(WriteFailure, EveryFailedWriteIsReportedAndKeepsWhatWasWritten) {
  memory_files files;
  files.score = bytes_of(worked_example_score());
  files.bank = test_bank_bytes();
  const Bytes song = worked_example_song();
  for (size_t room = 0; room < song.size(); ++room) {
    files.output_capacity = room;
    memory_conversion c = convert_in_memory(files);
    ASSERT_EQ(c.status, 255) << "room " << room;
    ASSERT_EQ(c.printed, std::string(room < 2 ? "" : "Searching for PIANO...\n") +
                             "Error writing output file.\n")
        << "room " << room;
    ASSERT_EQ(c.song, Bytes(song.begin(), song.begin() + static_cast<ptrdiff_t>(room)))
        << "room " << room;
  }
}

TEST(WriteFailure, FailedCloseIsReported) {
  memory_files files;
  files.score = bytes_of(worked_example_score());
  files.bank = test_bank_bytes();
  files.output_close_fails = true;
  memory_conversion c = convert_in_memory(files);
  EXPECT_EQ(c.status, 255);
  EXPECT_EQ(c.printed, "Searching for PIANO...\nError writing output file.\n");
}

TEST(WriteFailure, OutputThatCannotBeOpened) {
  memory_files files;
  files.score = bytes_of(worked_example_score());
  files.output_opens = false;
  memory_conversion c = convert_in_memory(files);
  EXPECT_EQ(c.status, 255);
  EXPECT_EQ(c.printed, "Can't open output file.\n");
  EXPECT_FALSE(c.output_created);
}

}  // namespace
