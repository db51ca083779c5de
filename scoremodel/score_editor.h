// Editing a score: notes added, moved, lengthened, shortened and deleted
// on a voice, instruments set from a tick, rhythm mode switched, with undo
// and redo. Every edit leaves a score rolconv converts (the bank it names
// holding every instrument); an edit that cannot be made changes nothing
// and says why.
#ifndef SCOREMODEL_SCORE_EDITOR_H
#define SCOREMODEL_SCORE_EDITOR_H

#include <stdint.h>

#include <deque>
#include <string>
#include <vector>

#include "scoremodel/bank_model.h"
#include "scoremodel/rol_score.h"

namespace scoremodel {

// The outcome of an edit: empty when it was made, else the reason it was
// refused.
struct EditResult {
  std::string refused;
  explicit operator bool() const { return refused.empty(); }
};

class ScoreEditor {
 public:
  // Edits that can be undone; older ones are let go.
  static constexpr size_t UNDO_DEPTH = 1000;

  explicit ScoreEditor(Score score) : score_(std::move(score)) {}

  const Score& score() const { return score_; }

  // A note of `length` ticks from `tick` on the voice; refused over
  // another note of the voice, outside notes 12-107, beyond tick 32,767,
  // or on a voice the score's mode does not play.
  EditResult add_note(int voice, int32_t tick, int note, int32_t length);
  // The note that starts at `tick` moved to start at `to_tick` with note
  // `to_note`.
  EditResult move_note(int voice, int32_t tick, int32_t to_tick, int to_note);
  // The note that starts at `tick` given a new length (longer or shorter).
  EditResult set_length(int voice, int32_t tick, int32_t length);
  EditResult delete_note(int voice, int32_t tick);
  // The voice takes the instrument from `tick` on; the bank must hold it.
  EditResult set_instrument(int voice, int32_t tick, const std::string& name, const Bank& bank);
  // Rhythm mode (voices 6-10 the drums) or melodic mode (voices 0-8).
  EditResult set_rhythm_mode(bool rhythm);

  bool can_undo() const { return !undo_.empty(); }
  bool can_redo() const { return !redo_.empty(); }
  bool undo();
  bool redo();

 private:
  EditResult check_voice(int voice) const;
  // Rebuilds the voice's note list from its notes, rests between them;
  // the voice keeps at least its former length.
  EditResult commit_notes(int voice, std::vector<PlacedNote> notes);
  EditResult commit(Score next);

  Score score_;
  std::deque<Score> undo_;
  std::vector<Score> redo_;
};

}  // namespace scoremodel

#endif
