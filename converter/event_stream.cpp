// The tick loop. At every tick each walked voice, in ascending order,
// first gets the instrument change due at that tick (at most one), then
// its next note record if its previous one has run out. Ticks without
// events are gathered in pending_wait and written as one EV_WAIT before
// the next event; the ticks after the last event are never written.
//
// Events are a few bytes each; they are gathered in stream_buffer and
// handed to the song file a block at a time. The buffer is emptied before
// the loop returns, on a failure too, so the song file always holds every
// event written before the failure.
#include "converter/event_stream.h"

#include "converter/messages.h"
#include "converter/name_table.h"
#include "converter/score_index.h"
#include "songdata/song_format.h"

namespace {

const int32_t NO_CHANGE = -1 - 32768;  // below every tick a score can hold

uint16_t pending_wait;
int16_t ticks_left[SONG_VOICES];
int16_t notes_left[SONG_VOICES];   // records of the voice's list not yet taken
int32_t change_tick[SONG_VOICES];  // tick of the voice's next instrument event

uint8_t stream_buffer[2048];
uint16_t stream_fill;

bool flush_stream(const convert_io* io) {
  bool ok = stream_fill == 0 || io->out_write(io->ctx, stream_buffer, stream_fill);
  stream_fill = 0;
  return ok;
}

bool emit(const convert_io* io, const uint8_t* bytes, uint16_t count) {
  if (stream_fill + count > sizeof stream_buffer && !flush_stream(io)) return false;
  for (uint16_t i = 0; i < count; ++i) stream_buffer[stream_fill++] = bytes[i];
  return true;
}

// Writes the gathered wait, if any, and starts gathering anew.
bool flush_wait(const convert_io* io) {
  bool ok = write_wait(pending_wait, io);
  pending_wait = 0;
  return ok;
}

void load_change_tick(uint8_t v) {
  const VoiceTrack& track = voice_tracks[v];
  change_tick[v] = track.instrument_count > 0 ? score_word(track.instrument_ptr) : NO_CHANGE;
}

// The voice's instrument event is due. Returns 0, or the failure message.
const char* instrument_change(uint8_t v, const convert_io* io) {
  VoiceTrack& track = voice_tracks[v];
  if (!flush_wait(io)) return MSG_ERROR_WRITING_OUTPUT;
  int16_t k = find_name(track.instrument_ptr + ROL_INSTRUMENT_NAME);
  if (k < 0) return MSG_NAME_NOT_IN_TABLE;
  const uint8_t event[EV_INSTRUMENT_SIZE] = {EV_INSTRUMENT, v, static_cast<uint8_t>(k)};
  if (!emit(io, event, EV_INSTRUMENT_SIZE)) return MSG_ERROR_WRITING_OUTPUT;
  --track.instrument_count;
  track.instrument_ptr += ROL_INSTRUMENT_EVENT_SIZE;
  load_change_tick(v);
  return 0;
}

// The voice's previous note has run out. Returns false when a write failed.
bool take_note(uint8_t v, const convert_io* io) {
  // A voice with negative durations can want more records than its list
  // holds; once the counted records are used up it has no further notes.
  if (notes_left[v] <= 0) {
    ticks_left[v] = 0;
    return true;
  }
  --notes_left[v];
  VoiceTrack& track = voice_tracks[v];
  int16_t note = score_word(track.note_ptr);
  int16_t duration = score_word(track.note_ptr + 2);
  track.note_ptr += ROL_NOTE_SIZE;
  ticks_left[v] = duration;
  if (note == 0) return true;  // a rest: its ticks go into the next wait
  if (!flush_wait(io)) return false;
  const uint8_t event[EV_NOTE_SIZE] = {EV_NOTE, v, static_cast<uint8_t>(note),
                                       static_cast<uint8_t>(duration),
                                       static_cast<uint8_t>(static_cast<uint16_t>(duration) >> 8)};
  return emit(io, event, EV_NOTE_SIZE);
}

const char* walk_ticks(uint8_t voices, const convert_io* io) {
  // The tick stays below 32768: the loop ends after the first tick that no
  // voice's 16-bit note_ticks exceeds.
  int32_t tick = 0;
  bool finished;
  do {
    finished = true;
    for (uint8_t v = 0; v < voices; ++v) {
      if (change_tick[v] == tick) {
        if (const char* failure = instrument_change(v, io)) return failure;
      }
      if (voice_tracks[v].note_ticks > tick) {
        finished = false;
        // ticks_left only ever holds a duration or that duration counted
        // down to 1, so the subtraction cannot wrap.
        if (ticks_left[v] - 1 > 0) {
          --ticks_left[v];
        } else if (!take_note(v, io)) {
          return MSG_ERROR_WRITING_OUTPUT;
        }
      }
    }
    ++pending_wait;
    ++tick;
  } while (!finished);
  return 0;
}

}  // namespace

bool write_wait(uint16_t count, const convert_io* io) {
  if (count == 0) return true;
  const uint8_t event[EV_WAIT_SIZE] = {EV_WAIT, static_cast<uint8_t>(count),
                                       static_cast<uint8_t>(count >> 8)};
  return emit(io, event, EV_WAIT_SIZE);
}

const char* write_event_stream(uint8_t rhythm_flag, const convert_io* io) {
  const uint8_t voices = rhythm_flag ? 11 : 9;
  pending_wait = 0;
  stream_fill = 0;
  for (uint8_t v = 0; v < SONG_VOICES; ++v) {
    ticks_left[v] = 0;
    notes_left[v] = voice_tracks[v].note_count;
    load_change_tick(v);
  }
  const char* failure = walk_ticks(voices, io);
  if (!flush_stream(io) && !failure) failure = MSG_ERROR_WRITING_OUTPUT;
  return failure;
}
