// The score's edits. Each one works on a copy of the score, checks that
// the result is still one rolconv converts and plays as meant, and only
// then takes it, keeping the former score for undo.
#include "scoremodel/score_editor.h"

#include <algorithm>

namespace scoremodel {

namespace {

// Carries out edits on a score and keeps the undo and redo histories. A note edit runs
// check_voice, turns the voice into a list of notes with start ticks through placed_notes, changes
// that list and hands it to commit_notes, which sorts it, rejects overlaps and rebuilds the voice
// in a copy. Instrument and mode changes alter a copy directly. Both routes end in commit, which
// replaces score_ for an edit. An EditResult with empty text means success, so a reason given here
// must not be empty.
EditResult refuse(std::string why) { return EditResult{std::move(why)}; }

// The note of the voice that starts at the tick, or end().
std::vector<PlacedNote>::iterator note_at(std::vector<PlacedNote>& notes, int32_t tick) {
  // Only an exact start matches: for a note over ticks 0-9, tick 5 finds nothing.
  return std::find_if(notes.begin(), notes.end(),
                      [&](const PlacedNote& n) { return n.start == tick; });
}

// Judges the note by itself; whether it collides with others is left to check_overlaps, once the
// list is sorted.
EditResult check_note(int32_t tick, int note, int32_t length) {
  if (note < ROL_FIRST_NOTE || note > ROL_LAST_NOTE)
    return refuse("note " + std::to_string(note) + " lies outside notes 12-107");
  if (length < 1) return refuse("a note lasts at least one tick");
  if (tick < 0) return refuse("a note starts at tick 0 or later");
  // The end is exclusive: a note at tick 32,760 with length 7 ends at 32,767 and passes, with
  // length 8 it is refused.
  if (tick + length > ROL_LONGEST_VOICE)
    return refuse("a voice holds at most 32,767 ticks: the note would end at tick " +
                  std::to_string(tick + length));
  return {};
}

// The first note of the list that overlaps another, if any.
EditResult check_overlaps(const std::vector<PlacedNote>& sorted) {
  // Comparing neighbours is enough because the list is sorted by start: if no note reaches the
  // next one, none reaches a later one.
  for (size_t i = 1; i < sorted.size(); ++i) {
    // Notes may touch: one at tick 0 of length 10 allows the next at tick 10, but not at 9. Two
    // notes on the same start are caught here too, since a length is at least 1.
    if (sorted[i].start < sorted[i - 1].start + sorted[i - 1].length)
      return refuse("a voice plays one note at a time: the note at tick " +
                    std::to_string(sorted[i].start) + " would lie over the one at tick " +
                    std::to_string(sorted[i - 1].start));
  }
  return {};
}

// The first instrument the score names that the bank lacks, or "".
std::string missing_instrument(const Score& score, const Bank& bank) {
  // Voices the current mode does not play are searched as well.
  for (const Voice& v : score.voices)
    for (const InstrumentEvent& e : v.instruments)
      if (bank.find(e.name_text()) < 0) return e.name_text();
  return "";
}

}  // namespace

EditResult ScoreEditor::check_voice(int voice) const {
  if (voice < 0 || voice >= SONG_VOICES) return refuse("voices are 0-10");
  // This concerns voices 9 and 10; voices 6-8 play in both modes.
  if (!score_.rhythm_mode() && voice >= SONG_MELODIC_VOICES)
    return refuse("melodic mode plays voices 0-8 only; voice " + std::to_string(voice) +
                  " is a drum of rhythm mode");
  std::vector<PlacedNote> notes;
  // The note edits call placed_notes again without looking at its result, so they depend on this
  // check having passed first.
  if (!placed_notes(score_.voices[static_cast<size_t>(voice)], &notes))
    return refuse("voice " + std::to_string(voice) +
                  " holds a note or rest of no length, which the editor does not place");
  return {};
}

EditResult ScoreEditor::commit(Score next) {
  // This must come before anything is moved, so that a refusal leaves the score and both histories
  // as they were.
  if (!rolconv_loads(count_offsets(next).size))
    return refuse("the score would be longer than 65,535 bytes, which rolconv does not load");
  // The move leaves score_ without a usable value until next is moved in below; nothing may read
  // it in between.
  undo_.push_back(std::move(score_));
  if (undo_.size() > UNDO_DEPTH) undo_.pop_front();
  // The undone scores followed from the state before this edit. Clearing them also keeps the two
  // histories within UNDO_DEPTH together, which redo relies on.
  redo_.clear();
  score_ = std::move(next);
  return {};
}

// Sorting is needed because add_note appends its note and move_note changes a start in place.
EditResult ScoreEditor::commit_notes(int voice, std::vector<PlacedNote> notes) {
  std::sort(notes.begin(), notes.end(),
            [](const PlacedNote& a, const PlacedNote& b) { return a.start < b.start; });
  if (EditResult r = check_overlaps(notes); !r) return r;
  Score next = score_;
  // The voice keeps its length, a rest at its end included.
  const Voice& was = score_.voices[static_cast<size_t>(voice)];
  // The larger of the stored tick count and the sum of the durations is kept. If a voice of 100
  // ticks loses its last note, at 80-99, it still lasts 100 ticks.
  set_notes(&next.voices[static_cast<size_t>(voice)], notes,
            std::max<int32_t>(was.note_ticks, total_duration(was)));
  return commit(std::move(next));
}

EditResult ScoreEditor::add_note(int voice, int32_t tick, int note, int32_t length) {
  if (EditResult r = check_voice(voice); !r) return r;
  if (EditResult r = check_note(tick, note, length); !r) return r;
  std::vector<PlacedNote> notes;
  placed_notes(score_.voices[static_cast<size_t>(voice)], &notes);
  notes.push_back(PlacedNote{tick, static_cast<int16_t>(note), length});
  return commit_notes(voice, std::move(notes));
}

EditResult ScoreEditor::move_note(int voice, int32_t tick, int32_t to_tick, int to_note) {
  if (EditResult r = check_voice(voice); !r) return r;
  std::vector<PlacedNote> notes;
  placed_notes(score_.voices[static_cast<size_t>(voice)], &notes);
  auto it = note_at(notes, tick);
  if (it == notes.end()) return refuse("no note starts at tick " + std::to_string(tick));
  // The note keeps its length, so the new end has to be checked against the voice's limit again.
  if (EditResult r = check_note(to_tick, to_note, it->length); !r) return r;
  // Changing the entry in place means the note cannot collide with its own old position: one at
  // ticks 10-19 can move to 15. The list is a local copy, so a later refusal loses nothing.
  it->start = to_tick;
  it->note = static_cast<int16_t>(to_note);
  return commit_notes(voice, std::move(notes));
}

EditResult ScoreEditor::set_length(int voice, int32_t tick, int32_t length) {
  if (EditResult r = check_voice(voice); !r) return r;
  std::vector<PlacedNote> notes;
  placed_notes(score_.voices[static_cast<size_t>(voice)], &notes);
  auto it = note_at(notes, tick);
  if (it == notes.end()) return refuse("no note starts at tick " + std::to_string(tick));
  if (EditResult r = check_note(tick, it->note, length); !r) return r;
  // Later notes are not pushed along: with notes at 0 and 10, a length of 12 for the first is
  // refused as an overlap.
  it->length = length;
  return commit_notes(voice, std::move(notes));
}

EditResult ScoreEditor::delete_note(int voice, int32_t tick) {
  if (EditResult r = check_voice(voice); !r) return r;
  std::vector<PlacedNote> notes;
  placed_notes(score_.voices[static_cast<size_t>(voice)], &notes);
  auto it = note_at(notes, tick);
  if (it == notes.end()) return refuse("no note starts at tick " + std::to_string(tick));
  // The gap becomes a rest, and later notes keep their start ticks.
  notes.erase(it);
  return commit_notes(voice, std::move(notes));
}

EditResult ScoreEditor::set_instrument(int voice, int32_t tick, const std::string& name,
                                       const Bank& bank) {
  // Only the range is checked, not check_voice, so voices 9 and 10 can be given instruments in
  // melodic mode too.
  if (voice < 0 || voice >= SONG_VOICES) return refuse("voices are 0-10");
  // The upper bound also makes the narrowing to int16_t below lossless.
  if (tick < 0 || tick > ROL_LONGEST_VOICE) return refuse("ticks are 0-32,767");
  // The length limit bounds the loop that copies the name into the event.
  if (name.empty() || name.size() > NAME_MAX_LENGTH)
    return refuse("an instrument name has 1 to 8 characters");
  if (bank.find(name) < 0) return refuse("the bank has no instrument " + name);
  Score next = score_;
  std::vector<InstrumentEvent>& events = next.voices[static_cast<size_t>(voice)].instruments;
  // The converter takes a voice's instrument events in order and passes
  // over one whose tick is already behind it: they must ascend, one per
  // tick.
  for (size_t i = 1; i < events.size(); ++i) {
    if (events[i].tick <= events[i - 1].tick)
      return refuse("voice " + std::to_string(voice) +
                    "'s instrument changes do not ascend tick by tick; the editor leaves them");
  }
  InstrumentEvent e;
  e.tick = static_cast<int16_t>(tick);
  for (size_t i = 0; i < name.size(); ++i) e.name[i] = static_cast<uint8_t>(name[i]);
  // Finds the first event at or after the tick, which keeps the order. With events at 0 and 100,
  // tick 50 is inserted before 100, tick 100 replaces the event there, and tick 200 is appended.
  auto it = std::find_if(events.begin(), events.end(),
                         [&](const InstrumentEvent& x) { return x.tick >= tick; });
  if (it != events.end() && it->tick == tick)
    *it = e;
  else
    events.insert(it, e);
  // Rolconv looks up every name of the score: none may be missing.
  if (std::string lacking = missing_instrument(next, bank); !lacking.empty())
    return refuse("the bank has no instrument " + lacking + ", which the score names");
  // Counted in the copy, so the new name is included.
  if (named_instruments(next).size() > NAME_TABLE_SIZE)
    return refuse("rolconv takes at most 255 instruments in a score");
  return commit(std::move(next));
}

EditResult ScoreEditor::set_rhythm_mode(bool rhythm) {
  // Asking for the current mode succeeds without adding an undo step or clearing redo.
  if (rhythm == score_.rhythm_mode()) return {};
  if (!rhythm) {
    // Only voices 9 and 10 can block the switch, and only by notes; their instrument events stay
    // in the score.
    for (size_t v = SONG_MELODIC_VOICES; v < SONG_VOICES; ++v) {
      std::vector<PlacedNote> notes;
      placed_notes(score_.voices[v], &notes);
      if (!notes.empty())
        return refuse("voice " + std::to_string(v) +
                      " holds drum notes, which melodic mode does not play");
    }
  }
  Score next = score_;
  // The score's byte is 0 for rhythm, the reverse of the song file's flag, where 1 means rhythm.
  next.header[ROL_MODE_BYTE] = rhythm ? 0 : 1;
  return commit(std::move(next));
}

bool ScoreEditor::undo() {
  if (undo_.empty()) return false;
  // The current score moves to the redo history, so each undo shifts one score across and the
  // total stays the same.
  redo_.push_back(std::move(score_));
  score_ = std::move(undo_.back());
  undo_.pop_back();
  return true;
}

bool ScoreEditor::redo() {
  if (redo_.empty()) return false;
  // The two histories together never hold more than UNDO_DEPTH scores.
  undo_.push_back(std::move(score_));
  score_ = std::move(redo_.back());
  redo_.pop_back();
  return true;
}

}  // namespace scoremodel
