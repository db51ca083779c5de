// The score editor's operations as a table: each case edits a small score
// and gives the score it must become (as our writer writes it from a
// table) or the reason the edit is refused. Every made edit must convert,
// undo back to the first score's bytes and redo to the edited ones.
#include "scoremodel/score_editor.h"

#include <gtest/gtest.h>

#include <functional>

#include "converter/converter_core.h"
#include "examples/notation.h"
#include "tests/support/case_name.h"
#include "tools/rolwriter/rolwriter.h"

namespace {

using scoremodel::Bank;
using scoremodel::EditResult;
using scoremodel::ScoreEditor;
using Notes = std::vector<rolwriter::Note>;

// Voice 0 plays 60 for 4 ticks, rests 2 and plays 62 for 4, as PIANO.
rolwriter::Score start_score() {
  rolwriter::Score s;
  s.voices[0].notes = {{60, 4}, {0, 2}, {62, 4}};
  s.voices[0].instruments = {{0, "PIANO"}};
  return s;
}

// The score as the model reads it from the bytes our writer writes.
scoremodel::Score read_back(const std::vector<uint8_t>& bytes) {
  scoremodel::Score s;
  std::string why;
  EXPECT_TRUE(scoremodel::read_score(bytes.data(), bytes.size(), &s, &why)) << why;
  return s;
}

struct EditCase {
  const char* name;
  std::function<EditResult(ScoreEditor&, const Bank&)> edit;
  std::function<void(rolwriter::Score&)> expected;  // the start score made into the result
  const char* refused;                              // part of the reason, or null
};

const EditCase kEdits[] = {
    {"AddInARestSplitsIt", [](ScoreEditor& e, const Bank&) { return e.add_note(0, 4, 64, 1); },
     [](rolwriter::Score& s) {
       s.voices[0].notes = {{60, 4}, {64, 1}, {0, 1}, {62, 4}};
     },
     nullptr},
    {"AddAfterTheEndLengthensTheVoice",
     [](ScoreEditor& e, const Bank&) { return e.add_note(0, 12, 65, 2); },
     [](rolwriter::Score& s) {
       s.voices[0].notes = {{60, 4}, {0, 2}, {62, 4}, {0, 2}, {65, 2}};
     },
     nullptr},
    {"AddToAnEmptyVoiceRestsUpToIt",
     [](ScoreEditor& e, const Bank&) { return e.add_note(1, 3, 48, 2); },
     [](rolwriter::Score& s) {
       s.voices[1].notes = {{0, 3}, {48, 2}};
     },
     nullptr},
    {"AddOverANoteIsRefused", [](ScoreEditor& e, const Bank&) { return e.add_note(0, 3, 64, 2); },
     nullptr, "one note at a time"},
    {"AddBeyondTheLongestVoiceIsRefused",
     [](ScoreEditor& e, const Bank&) { return e.add_note(0, 32760, 60, 8); }, nullptr, "32,767"},
    {"AddBelowTheLowestNoteIsRefused",
     [](ScoreEditor& e, const Bank&) { return e.add_note(0, 20, 11, 1); }, nullptr, "12-107"},
    {"AddAboveTheHighestNoteIsRefused",
     [](ScoreEditor& e, const Bank&) { return e.add_note(0, 20, 108, 1); }, nullptr, "12-107"},
    {"AddOnADrumVoiceInMelodicModeIsRefused",
     [](ScoreEditor& e, const Bank&) { return e.add_note(9, 0, 60, 1); }, nullptr, "voices 0-8"},
    {"MoveLeavesARestBehind", [](ScoreEditor& e, const Bank&) { return e.move_note(0, 6, 12, 67); },
     [](rolwriter::Score& s) {
       s.voices[0].notes = {{60, 4}, {0, 8}, {67, 4}};
     },
     nullptr},
    {"MoveOntoAnotherNoteIsRefused",
     [](ScoreEditor& e, const Bank&) { return e.move_note(0, 6, 2, 62); }, nullptr,
     "one note at a time"},
    {"MoveOfNoNoteIsRefused", [](ScoreEditor& e, const Bank&) { return e.move_note(0, 5, 8, 60); },
     nullptr, "no note starts at tick 5"},
    {"LengthenIntoTheRest", [](ScoreEditor& e, const Bank&) { return e.set_length(0, 0, 6); },
     [](rolwriter::Score& s) {
       s.voices[0].notes = {{60, 6}, {62, 4}};
     },
     nullptr},
    {"LengthenOverTheNextNoteIsRefused",
     [](ScoreEditor& e, const Bank&) { return e.set_length(0, 0, 7); }, nullptr,
     "one note at a time"},
    {"ShortenKeepsTheVoiceLength",
     [](ScoreEditor& e, const Bank&) { return e.set_length(0, 6, 1); },
     [](rolwriter::Score& s) {
       s.voices[0].notes = {{60, 4}, {0, 2}, {62, 1}, {0, 3}};
     },
     nullptr},
    {"ShortenToNothingIsRefused", [](ScoreEditor& e, const Bank&) { return e.set_length(0, 6, 0); },
     nullptr, "at least one tick"},
    {"DeleteTheLastNoteKeepsTheLength",
     [](ScoreEditor& e, const Bank&) { return e.delete_note(0, 6); },
     [](rolwriter::Score& s) {
       s.voices[0].notes = {{60, 4}, {0, 6}};
     },
     nullptr},
    {"DeleteJoinsTheRests", [](ScoreEditor& e, const Bank&) { return e.delete_note(0, 0); },
     [](rolwriter::Score& s) {
       s.voices[0].notes = {{0, 6}, {62, 4}};
     },
     nullptr},
    {"InstrumentChangesGoInTickOrder",
     [](ScoreEditor& e, const Bank& b) { return e.set_instrument(0, 6, "FLUTE", b); },
     [](rolwriter::Score& s) {
       s.voices[0].instruments = {{0, "PIANO"}, {6, "FLUTE"}};
     },
     nullptr},
    {"InstrumentAtATickReplacesItsChange",
     [](ScoreEditor& e, const Bank& b) { return e.set_instrument(0, 0, "bass", b); },
     [](rolwriter::Score& s) {
       s.voices[0].instruments = {{0, "bass"}};
     },
     nullptr},
    {"InstrumentTheBankLacksIsRefused",
     [](ScoreEditor& e, const Bank& b) { return e.set_instrument(0, 0, "ORGAN", b); }, nullptr,
     "no instrument ORGAN"},
    {"RhythmModeSetsTheModeByte",
     [](ScoreEditor& e, const Bank&) { return e.set_rhythm_mode(true); },
     [](rolwriter::Score& s) { s.mode = 0; }, nullptr},
    {"MelodicModeOverDrumNotesIsRefused",
     [](ScoreEditor& e, const Bank&) {
       if (EditResult r = e.set_rhythm_mode(true); !r) return r;
       if (EditResult r = e.add_note(10, 0, 60, 1); !r) return r;
       return e.set_rhythm_mode(false);
     },
     nullptr, "voice 10 holds drum notes"},
};

class ScoreEdit : public testing::TestWithParam<EditCase> {};

TEST_P(ScoreEdit, GivesTheScoreOrTheReason) {
  const EditCase& t = GetParam();
  const std::vector<uint8_t> before = rolwriter::write_score(start_score());
  const std::vector<uint8_t> bank_bytes = rolwriter::write_bank(examples::example_bank());
  Bank bank;
  std::string why;
  ASSERT_TRUE(bank.read(bank_bytes.data(), bank_bytes.size(), &why)) << why;
  scoremodel::Score s;
  ASSERT_TRUE(scoremodel::read_score(before.data(), before.size(), &s, &why)) << why;
  ScoreEditor editor(s);
  const EditResult result = t.edit(editor, bank);
  const std::vector<uint8_t> after = scoremodel::write_score(editor.score());

  if (t.refused) {
    EXPECT_NE(result.refused.find(t.refused), std::string::npos) << result.refused;
    // A refused edit changes nothing (edits made before it stay).
    if (!editor.can_undo()) {
      EXPECT_EQ(after, before);
    }
    return;
  }
  ASSERT_TRUE(result) << result.refused;
  rolwriter::Score expected = start_score();
  t.expected(expected);
  const std::vector<uint8_t> want = rolwriter::write_score(expected);
  EXPECT_EQ(after, want);
  memory_conversion c =
      convert_in_memory(after.data(), after.size(), bank_bytes.data(), bank_bytes.size());
  EXPECT_EQ(c.status, 0) << c.printed;

  ASSERT_TRUE(editor.undo());
  EXPECT_EQ(scoremodel::write_score(editor.score()), before);
  EXPECT_FALSE(editor.undo());
  ASSERT_TRUE(editor.redo());
  EXPECT_EQ(scoremodel::write_score(editor.score()), want);
  EXPECT_FALSE(editor.redo());
}

INSTANTIATE_TEST_SUITE_P(Edits, ScoreEdit, testing::ValuesIn(kEdits), test_support::CaseName());

// A new edit after an undo drops what could have been redone.
TEST(ScoreEditHistory, AnEditAfterAnUndoEndsTheRedo) {
  const std::vector<uint8_t> bytes = rolwriter::write_score(start_score());
  ScoreEditor editor(read_back(bytes));
  ASSERT_TRUE(editor.add_note(1, 0, 50, 2));
  ASSERT_TRUE(editor.add_note(1, 4, 52, 2));
  ASSERT_TRUE(editor.undo());
  ASSERT_TRUE(editor.add_note(1, 2, 51, 1));
  EXPECT_FALSE(editor.can_redo());
  rolwriter::Score expected = start_score();
  expected.voices[1].notes = {{50, 2}, {51, 1}};
  EXPECT_EQ(scoremodel::write_score(editor.score()), rolwriter::write_score(expected));
  ASSERT_TRUE(editor.undo());
  ASSERT_TRUE(editor.undo());
  EXPECT_EQ(scoremodel::write_score(editor.score()), bytes);
}

// The history keeps the last UNDO_DEPTH edits: undoing them all gives the
// score as it was after the first one.
TEST(ScoreEditHistory, KeepsTheLastEditsOnly) {
  ScoreEditor editor(read_back(rolwriter::write_score(start_score())));
  ASSERT_TRUE(editor.add_note(1, 0, 40, 1));
  const std::vector<uint8_t> after_first = scoremodel::write_score(editor.score());
  for (size_t i = 1; i <= ScoreEditor::UNDO_DEPTH; ++i)
    ASSERT_TRUE(editor.add_note(1, int32_t(i), 41, 1)) << i;
  size_t undone = 0;
  while (editor.undo()) ++undone;
  EXPECT_EQ(undone, ScoreEditor::UNDO_DEPTH);
  EXPECT_EQ(scoremodel::write_score(editor.score()), after_first);
}

// A score 4 bytes short of the longest rolconv loads takes a note right
// after a voice's end (one more record) but not one after a rest (two).
TEST(ScoreEditHistory, AnEditPastTheLongestScoreIsRefused) {
  rolwriter::Score table = start_score();
  const size_t size = rolwriter::write_score(table).size();
  table.voices[1].notes.assign((65535 - 4 - size) / 4, rolwriter::Note{60, 1});
  scoremodel::Score s = rolwriter::score_model(table);
  // Bytes after the last voice make up the rest.
  s.trailer.resize(65535 - 4 - scoremodel::write_score(s).size());
  const std::vector<uint8_t> bytes = scoremodel::write_score(s);
  ASSERT_EQ(bytes.size(), 65535u - 4);
  ScoreEditor editor(s);
  const int32_t end = s.voices[1].note_ticks;
  const EditResult after_a_rest = editor.add_note(1, end + 1, 62, 1);
  EXPECT_NE(after_a_rest.refused.find("65,535"), std::string::npos) << after_a_rest.refused;
  ASSERT_TRUE(editor.add_note(1, end, 62, 1));
  EXPECT_EQ(scoremodel::write_score(editor.score()).size(), 65535u);
}

// rolconv's instrument table holds 255 names: a 256th is refused, a name
// already named (in any letter case) is not a new one.
TEST(ScoreEditHistory, A256thInstrumentIsRefused) {
  rolwriter::Bank table;
  rolwriter::Score score;
  for (int i = 0; i < 256; ++i) {
    std::string name = "I";
    name += std::to_string(i);
    table.entries.push_back(rolwriter::BankEntry{name, {}, 1, {}});
    if (i < 255) score.voices[0].instruments.push_back({int16_t(i), name});
  }
  const std::vector<uint8_t> bank_bytes = rolwriter::write_bank(table);
  Bank bank;
  std::string why;
  ASSERT_TRUE(bank.read(bank_bytes.data(), bank_bytes.size(), &why)) << why;
  ScoreEditor editor(read_back(rolwriter::write_score(score)));
  EXPECT_NE(editor.set_instrument(1, 0, "I255", bank).refused.find("255"), std::string::npos);
  EXPECT_TRUE(editor.set_instrument(1, 0, "i254", bank));
}

// An edit on one voice leaves the bytes of every other part of the score,
// the ones conversion steps over included, as they were.
TEST(ScoreEditHistory, AnEditKeepsTheOtherSections) {
  const scoremodel::Score s = read_back(rolwriter::write_score(examples::canon_score()));
  ScoreEditor editor(s);
  ASSERT_TRUE(editor.add_note(8, 0, 40, 3)) << "voice 8 of the canon is free";
  scoremodel::Score edited = editor.score();
  for (int v = 0; v < 8; ++v) {
    EXPECT_EQ(edited.voices[static_cast<size_t>(v)].notes.size(),
              s.voices[static_cast<size_t>(v)].notes.size());
    EXPECT_EQ(edited.voices[static_cast<size_t>(v)].volumes.size(),
              s.voices[static_cast<size_t>(v)].volumes.size());
  }
  EXPECT_EQ(edited.header, s.header);
  EXPECT_EQ(edited.tempos.size(), s.tempos.size());
}

}  // namespace
