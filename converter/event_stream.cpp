// The tick loop. At every tick each walked voice, in ascending order,
// first gets the instrument change due at that tick (at most one), then
// its next note record if its previous one has run out. Ticks without
// events are gathered in pending_wait and written as one EV_WAIT before
// the next event; the ticks after the last event are never written.
//
// Events are a few bytes each; they are gathered in the loop's block and
// handed to the song file a block at a time. The buffer is emptied before
// the loop returns, on a failure too, so the song file always holds every
// event written before the failure.
#include "converter/event_stream.h"

#include "converter/conversion_state.h"
#include "converter/messages.h"

namespace {

const int32_t NO_CHANGE = -1 - 32768;  // below every tick a score can hold

bool flush_block(ConversionState* state) {
  TickLoop& loop = state->ticks;
  bool ok =
      loop.block_fill == 0 || state->io->out_write(state->io->ctx, loop.block, loop.block_fill);
  loop.block_fill = 0;
  return ok;
}

bool emit(ConversionState* state, const uint8_t* bytes, uint16_t count) {
  TickLoop& loop = state->ticks;
  if (loop.block_fill + count > EVENT_BLOCK_SIZE && !flush_block(state)) return false;
  // The fill is counted in a local: a byte stored into the block could
  // otherwise be taken to change it.
  uint16_t fill = loop.block_fill;
  for (uint16_t i = 0; i < count; ++i) loop.block[fill++] = bytes[i];
  loop.block_fill = fill;
  return true;
}

// Writes the gathered wait, if any, and starts gathering anew.
bool flush_wait(ConversionState* state) {
  bool ok = write_wait(state, state->ticks.pending_wait);
  state->ticks.pending_wait = 0;
  return ok;
}

void load_change_tick(ConversionState* state, uint8_t v) {
  const VoiceTrack& track = state->voice_tracks[v];
  state->ticks.change_tick[v] =
      track.instrument_count > 0 ? score_word(state->score, track.instrument_at) : NO_CHANGE;
}

// The voice's instrument event is due. Returns 0, or the failure message.
const char* instrument_change(ConversionState* state, uint8_t v) {
  VoiceTrack& track = state->voice_tracks[v];
  if (!flush_wait(state)) return MSG_ERROR_WRITING_OUTPUT;
  uint8_t copy[NAME_FIELD_SIZE];
  int16_t k = find_name(&state->names, event_name(state, track.instrument_at, copy));
  if (k < 0) return MSG_NAME_NOT_IN_TABLE;
  const uint8_t event[EV_INSTRUMENT_SIZE] = {EV_INSTRUMENT, v, static_cast<uint8_t>(k)};
  if (!emit(state, event, EV_INSTRUMENT_SIZE)) return MSG_ERROR_WRITING_OUTPUT;
  --track.instrument_count;
  track.instrument_at += ROL_INSTRUMENT_EVENT_SIZE;
  load_change_tick(state, v);
  return 0;
}

// The voice's previous note has run out. Returns false when a write failed.
bool take_note(ConversionState* state, uint8_t v) {
  TickLoop& loop = state->ticks;
  // A voice with negative durations can want more records than its list
  // holds; once the counted records are used up it has no further notes.
  if (loop.notes_left[v] <= 0) {
    loop.ticks_left[v] = 0;
    return true;
  }
  --loop.notes_left[v];
  VoiceTrack& track = state->voice_tracks[v];
  int16_t note = score_word(state->score, track.note_at);
  int16_t duration = score_word(state->score, static_cast<uint16_t>(track.note_at + 2));
  track.note_at += ROL_NOTE_SIZE;
  loop.ticks_left[v] = duration;
  if (note == 0) return true;  // a rest: its ticks go into the next wait
  if (!flush_wait(state)) return false;
  const uint8_t event[EV_NOTE_SIZE] = {EV_NOTE, v, static_cast<uint8_t>(note),
                                       static_cast<uint8_t>(duration),
                                       static_cast<uint8_t>(static_cast<uint16_t>(duration) >> 8)};
  return emit(state, event, EV_NOTE_SIZE);
}

const char* walk_ticks(ConversionState* state, uint8_t voices) {
  TickLoop& loop = state->ticks;
  // The tick stays below 32768: the loop ends after the first tick that no
  // voice's 16-bit note_ticks exceeds.
  int32_t tick = 0;
  bool finished;
  do {
    finished = true;
    for (uint8_t v = 0; v < voices; ++v) {
      if (loop.change_tick[v] == tick) {
        if (const char* failure = instrument_change(state, v)) return failure;
      }
      if (state->voice_tracks[v].note_ticks > tick) {
        finished = false;
        // ticks_left only ever holds a duration or that duration counted
        // down to 1, so the subtraction cannot wrap.
        if (loop.ticks_left[v] - 1 > 0) {
          --loop.ticks_left[v];
        } else if (!take_note(state, v)) {
          return MSG_ERROR_WRITING_OUTPUT;
        }
      }
    }
    ++loop.pending_wait;
    ++tick;
  } while (!finished);
  return 0;
}

}  // namespace

bool write_wait(ConversionState* state, uint16_t count) {
  if (count == 0) return true;
  const uint8_t event[EV_WAIT_SIZE] = {EV_WAIT, static_cast<uint8_t>(count),
                                       static_cast<uint8_t>(count >> 8)};
  return emit(state, event, EV_WAIT_SIZE);
}

const char* write_event_stream(ConversionState* state, uint8_t rhythm_flag) {
  const uint8_t voices = rhythm_flag ? 11 : 9;
  TickLoop& loop = state->ticks;
  loop.pending_wait = 0;
  loop.block_fill = 0;
  for (uint8_t v = 0; v < SONG_VOICES; ++v) {
    loop.ticks_left[v] = 0;
    loop.notes_left[v] = state->voice_tracks[v].note_count;
    load_change_tick(state, v);
  }
  const char* failure = walk_ticks(state, voices);
  if (!flush_block(state) && !failure) failure = MSG_ERROR_WRITING_OUTPUT;
  return failure;
}
