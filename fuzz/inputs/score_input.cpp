// The score model on an arbitrary score. A score it reads must be one
// rolconv indexes, must come back byte for byte, and must take an edit
// (a note after the end of voice 0, when there is room) that reads back
// with the note in place and undoes to the same bytes; a score it refuses
// must come with a reason.
#include <vector>

#include "converter/conversion_state.h"
#include "fuzz/inputs/fuzz_inputs.h"
#include "scoremodel/score_editor.h"

namespace fuzz {

namespace {

bool rolconv_indexes(const uint8_t* data, size_t size) {
  if (!scoremodel::rolconv_loads(size) || size < ROL_TEMPO_EVENTS) return false;
  ConversionState state{};
  state.score = ScoreBytes{data};
  state.score_length = static_cast<uint16_t>(size);
  return build_score_index(&state);
}

}  // namespace

const char* run_score(const uint8_t* data, size_t size) {
  // A buffer of exactly the input's size, so that a read past it is caught.
  const std::vector<uint8_t> bytes(data, data + size);
  scoremodel::Score score;
  std::string why;
  const bool read = scoremodel::read_score(bytes.data(), bytes.size(), &score, &why);
  if (read != rolconv_indexes(bytes.data(), bytes.size()))
    return "the reader and rolconv's index disagree on a score";
  if (!read) return why.empty() ? "a refused score came without a reason" : nullptr;
  if (scoremodel::write_score(score) != bytes) return "a score read and written changed";

  scoremodel::ScoreEditor editor(score);
  std::vector<scoremodel::PlacedNote> before;
  if (!scoremodel::placed_notes(score.voices[0], &before)) return nullptr;
  const int32_t end =
      std::max<int32_t>(score.voices[0].note_ticks, scoremodel::total_duration(score.voices[0]));
  const scoremodel::EditResult made = editor.add_note(0, end, 60, 1);
  if (!made) return made.refused.empty() ? "a refused edit came without a reason" : nullptr;
  const std::vector<uint8_t> edited = scoremodel::write_score(editor.score());
  scoremodel::Score back;
  if (!scoremodel::read_score(edited.data(), edited.size(), &back, &why))
    return "an edited score no longer reads";
  std::vector<scoremodel::PlacedNote> after;
  if (!scoremodel::placed_notes(back.voices[0], &after) || after.size() != before.size() + 1 ||
      after.back().start != end || after.back().note != 60)
    return "the added note is not where it was put";
  if (!editor.undo() || scoremodel::write_score(editor.score()) != bytes)
    return "undo did not give back the score";
  return nullptr;
}

}  // namespace fuzz
