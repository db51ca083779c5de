// One forward walk over the loaded score that finds each voice's note
// list and instrument events and steps over tempo, volume and pitch
// events. Positions are kept as 32-bit offsets so that no count or
// duration can wrap them; every field is checked to lie inside the score
// before it is read, so the later phases may read through the index
// without checks of their own.
#include "converter/score_index.h"

#include "converter/conversion_state.h"

namespace {

struct ScoreWalk {
  ScoreBytes score;
  int32_t length;
  int32_t pos;
};

// Reads the word at the walk position and steps past it.
bool take_word(ScoreWalk* walk, int16_t* value) {
  if (walk->pos + 2 > walk->length) return false;
  *value = score_word(walk->score, static_cast<uint16_t>(walk->pos));
  walk->pos += 2;
  return true;
}

// Steps over count records of size bytes each; a negative count or one
// that runs past the end breaks the layout.
bool skip_records(ScoreWalk* walk, int16_t count, int32_t size) {
  if (count < 0) return false;
  walk->pos += count * size;
  return walk->pos <= walk->length;
}

// Skips the 15 unread bytes and reads the count word after them.
bool take_section_word(ScoreWalk* walk, int16_t* value) {
  walk->pos += ROL_GAP;
  return take_word(walk, value);
}

bool index_voice(ScoreWalk* walk, VoiceTrack* track) {
  int16_t ticks;
  if (!take_section_word(walk, &ticks)) return false;
  track->note_ticks = ticks;
  track->note_at = static_cast<uint16_t>(walk->pos);

  // The note list has no count: it ends with the record whose duration
  // brings the running sum (a 16-bit signed value, as the score's words
  // are) to the voice's tick total or beyond.
  int16_t sum = 0;
  int32_t notes = 0;
  while (ticks > sum) {
    if (walk->pos + ROL_NOTE_SIZE > walk->length) return false;
    sum = static_cast<int16_t>(sum + score_word(walk->score, static_cast<uint16_t>(walk->pos + 2)));
    walk->pos += ROL_NOTE_SIZE;
    ++notes;
  }
  track->note_count = static_cast<int16_t>(notes);  // at most 65535 / 4

  int16_t count;
  if (!take_section_word(walk, &count)) return false;
  track->instrument_count = count;
  track->instrument_at = static_cast<uint16_t>(walk->pos);
  if (!skip_records(walk, count, ROL_INSTRUMENT_EVENT_SIZE)) return false;

  if (!take_section_word(walk, &count) || !skip_records(walk, count, ROL_VOLUME_EVENT_SIZE))
    return false;
  if (!take_section_word(walk, &count) || !skip_records(walk, count, ROL_PITCH_EVENT_SIZE))
    return false;
  return true;
}

}  // namespace

bool build_score_index(ConversionState* state) {
  ScoreWalk walk{state->score, state->score_length, ROL_TEMPO_COUNT};
  for (VoiceTrack& track : state->voice_tracks) track = VoiceTrack{};

  int16_t tempo_events;
  if (!take_word(&walk, &tempo_events) ||
      !skip_records(&walk, tempo_events, ROL_TEMPO_EVENT_SIZE)) {
    return false;
  }
  for (VoiceTrack& track : state->voice_tracks) {
    if (!index_voice(&walk, &track)) return false;
  }
  return true;
}
