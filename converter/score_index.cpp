// One forward walk over the loaded score that finds each voice's note
// list and instrument events and steps over tempo, volume and pitch
// events. Positions are kept as 32-bit offsets so that no count or
// duration can wrap them; every field is checked to lie inside the buffer
// before it is read, so the later phases may read through the index
// without checks of their own.
#include "converter/score_index.h"

VoiceTrack voice_tracks[SONG_VOICES];

namespace {

const uint8_t* walk_score;
int32_t walk_length;
int32_t walk_pos;

// Reads the word at the walk position and steps past it.
bool take_word(int16_t* value) {
  if (walk_pos + 2 > walk_length) return false;
  *value = score_word(walk_score + walk_pos);
  walk_pos += 2;
  return true;
}

// Steps over count records of size bytes each; a negative count or one
// that runs past the end breaks the layout.
bool skip_records(int16_t count, int32_t size) {
  if (count < 0) return false;
  walk_pos += count * size;
  return walk_pos <= walk_length;
}

// Skips the 15 unread bytes and reads the count word after them.
bool take_section_word(int16_t* value) {
  walk_pos += ROL_GAP;
  return take_word(value);
}

bool index_voice(VoiceTrack* track) {
  int16_t ticks;
  if (!take_section_word(&ticks)) return false;
  track->note_ticks = ticks;
  track->note_ptr = walk_score + walk_pos;

  // The note list has no count: it ends with the record whose duration
  // brings the running sum (a 16-bit signed value, as the score's words
  // are) to the voice's tick total or beyond.
  int16_t sum = 0;
  int32_t notes = 0;
  while (ticks > sum) {
    if (walk_pos + ROL_NOTE_SIZE > walk_length) return false;
    sum = static_cast<int16_t>(sum + score_word(walk_score + walk_pos + 2));
    walk_pos += ROL_NOTE_SIZE;
    ++notes;
  }
  track->note_count = static_cast<int16_t>(notes);  // at most 65535 / 4

  int16_t count;
  if (!take_section_word(&count)) return false;
  track->instrument_count = count;
  track->instrument_ptr = walk_score + walk_pos;
  if (!skip_records(count, ROL_INSTRUMENT_EVENT_SIZE)) return false;

  if (!take_section_word(&count) || !skip_records(count, ROL_VOLUME_EVENT_SIZE)) return false;
  if (!take_section_word(&count) || !skip_records(count, ROL_PITCH_EVENT_SIZE)) return false;
  return true;
}

}  // namespace

bool build_score_index(const uint8_t* score, uint16_t length) {
  walk_score = score;
  walk_length = length;
  walk_pos = ROL_TEMPO_COUNT;
  for (VoiceTrack& track : voice_tracks) track = VoiceTrack{};

  int16_t tempo_events;
  if (!take_word(&tempo_events) || !skip_records(tempo_events, ROL_TEMPO_EVENT_SIZE)) return false;
  for (VoiceTrack& track : voice_tracks) {
    if (!index_voice(&track)) return false;
  }
  return true;
}
