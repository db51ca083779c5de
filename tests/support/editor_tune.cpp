// The editor's tune as a list of edits, in the order the browser test
// makes them (the undo and redo between them leave the score as it was).
#include "tests/support/editor_tune.h"

#include "scoremodel/blank_score.h"
#include "scoremodel/score_editor.h"
#include "songtime/song_time.h"

namespace testsupport {

std::vector<uint8_t> editor_tune(const scoremodel::Bank& bank) {
  scoremodel::ScoreEditor e(scoremodel::blank_score(bank, false, songtime::tick_seconds()));
  const bool made = e.add_note(0, 0, 72, 2) && e.add_note(0, 2, 74, 4) && e.add_note(0, 6, 64, 2) &&
                    e.add_note(0, 8, 65, 2) && e.add_note(0, 10, 67, 2) &&
                    e.move_note(0, 10, 12, 69) && e.set_length(0, 12, 4) &&
                    e.set_instrument(1, 0, "STRINGS", bank) && e.add_note(1, 0, 48, 8) &&
                    e.add_note(1, 8, 43, 8);
  return made ? scoremodel::write_score(e.score()) : std::vector<uint8_t>{};
}

std::vector<uint8_t> edited_bank(scoremodel::Bank bank) {
  const int flute = bank.find("FLUTE");
  const bool made = flute >= 0 && bank.set_field(flute, "car_attack", 9).empty() &&
                    bank.set_field(flute, "feedback", 2).empty() &&
                    bank.rename(flute, "FLUTE2").empty() && bank.copy(flute, "FLUTE3").empty();
  return made ? bank.bytes() : std::vector<uint8_t>{};
}

}  // namespace testsupport
