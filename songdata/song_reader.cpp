// The song reader: header, event decoding and the walk with its ticks.
#include "songdata/song_reader.h"

namespace {

// Low byte first: bytes 2C 01 give 300. The caller makes sure that both bytes lie inside the
// image.
uint16_t word_at(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Size of an event by its code; 0 for a code the format does not have.
uint16_t event_size(uint8_t code) {
  switch (code) {
    case EV_NOTE: return EV_NOTE_SIZE;
    case EV_INSTRUMENT: return EV_INSTRUMENT_SIZE;
    case EV_WAIT: return EV_WAIT_SIZE;
    case EV_END: return EV_END_SIZE;
    default: return 0;
  }
}

}  // namespace

// With 2 instruments the table ends at byte 58. An image of 57 bytes therefore gets no instruments
// and an empty stream, while one of exactly 58 keeps both and has no events.
void song_read_header(const uint8_t* song, const uint8_t* end, SongHeader* header) {
  const int32_t size = static_cast<int32_t>(end - song);
  header->rhythm = size > SONG_RHYTHM_FLAG ? song[SONG_RHYTHM_FLAG] : 0;
  const uint8_t count = size > SONG_INSTRUMENT_COUNT ? song[SONG_INSTRUMENT_COUNT] : 0;
  const int32_t table_end = SONG_INSTRUMENTS + int32_t{INSTRUMENT_RECORD_SIZE} * count;
  if (size >= table_end) {
    header->instrument_count = count;
    header->stream = song + table_end;
  } else {
    header->instrument_count = 0;
    header->stream = end;
  }
}

// The event is cleared first, so each kind that stops the stream leaves `size` at 0, and
// song_cursor_next relies on that.
void song_read_event(const uint8_t* at, const uint8_t* end, SongEvent* event) {
  *event = SongEvent{};
  if (at >= end) {
    event->kind = SONG_EVENT_NO_END;
    return;
  }
  const uint8_t code = at[0];
  event->code = code;
  const uint16_t size = event_size(code);
  if (size == 0) {
    event->kind = SONG_EVENT_UNKNOWN;
    return;
  }
  // A note with 4 bytes left is cut short, as it needs 5. Past this test the operands can be read
  // without further checks.
  if (end - at < size) {
    event->kind = SONG_EVENT_CUT_SHORT;
    return;
  }
  switch (code) {
    case EV_NOTE:
      event->kind = SONG_EVENT_NOTE;
      event->voice = at[1];
      event->value = at[2];
      event->word = word_at(at + 3);
      event->size = size;
      return;
    case EV_INSTRUMENT:
      event->kind = SONG_EVENT_INSTRUMENT;
      event->voice = at[1];
      event->value = at[2];
      event->size = size;
      return;
    case EV_WAIT:
      event->kind = SONG_EVENT_WAIT;
      event->word = word_at(at + 1);
      event->size = size;
      return;
    // Only EV_END arrives here, since unknown codes returned above.
    default: event->kind = SONG_EVENT_END; return;
  }
}

void song_cursor_start(SongCursor* cursor, const SongHeader* header, const uint8_t* end) {
  cursor->at = header->stream;
  cursor->end = end;
  cursor->tick = 0;
}

// When it returns false, `event` still holds the kind that stopped the walk, which song_length
// reads afterwards.
bool song_cursor_next(SongCursor* cursor, SongEvent* event) {
  song_read_event(cursor->at, cursor->end, event);
  if (event->size == 0) return false;
  cursor->at += event->size;
  // Added after the wait is decoded: for a note, a wait of 10 and a note, the second note is read
  // at tick 10.
  if (event->kind == SONG_EVENT_WAIT) cursor->tick += song_wait_ticks(event->word);
  return true;
}
