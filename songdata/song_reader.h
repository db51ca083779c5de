// The one reader of the song file: the header, the instrument table and
// each event, with the rules by which the player takes whatever an image
// holds. The sequencer plays through it, and every host tool that lists,
// checks, measures or draws a song reads through it, so they all see the
// same events at the same ticks. Freestanding: it compiles into the
// 16-bit DOS player too.
//
// End rules: an event whose operands would lie past the end of the image
// counts as the end, and so does the end of the image reached without
// EV_END; a code that is not part of the format stops the stream where it
// stands (its size is unknown).
//
// Tick rule: the events after an EV_WAIT of w are read w ticks after the
// events before it; a wait of 0 does not stop the reading, and a wait of
// 32,768 or more (negative as the player's signed count) lets the next
// tick read, as a wait of 1 does.
#ifndef SONGDATA_SONG_READER_H
#define SONGDATA_SONG_READER_H

#include <stdint.h>

#include "songdata/song_format.h"

// What the header says, as far as the image holds it: an image too short
// for its own instrument table has no instruments and an empty stream.
struct SongHeader {
  uint8_t rhythm;            // byte 0, 0 for an empty image
  uint8_t instrument_count;  // records the image really holds
  const uint8_t* stream;     // first event (the image's end if none)
};

void song_read_header(const uint8_t* song, const uint8_t* end, SongHeader* header);

// The address of instrument record `index` (below instrument_count).
inline const InstrumentRecord* song_instrument(const uint8_t* song, uint8_t index) {
  return reinterpret_cast<const InstrumentRecord*>(song + SONG_INSTRUMENTS +
                                                   INSTRUMENT_RECORD_SIZE * index);
}

// How the reader takes the bytes at a position of the stream.
enum : uint8_t {
  SONG_EVENT_NOTE,
  SONG_EVENT_INSTRUMENT,
  SONG_EVENT_WAIT,
  SONG_EVENT_END,
  SONG_EVENT_CUT_SHORT,  // an event cut short by the image's end: the end
  SONG_EVENT_NO_END,     // the image ends without EV_END: the end
  SONG_EVENT_UNKNOWN,    // a code the format lacks: the stream stops on it
};

struct SongEvent {
  uint8_t kind;   // SONG_EVENT_...
  uint8_t code;   // the code byte (0 for SONG_EVENT_NO_END)
  uint8_t voice;  // EV_NOTE, EV_INSTRUMENT
  uint8_t value;  // the note (EV_NOTE) or instrument index (EV_INSTRUMENT)
  uint16_t word;  // the duration (EV_NOTE) or ticks (EV_WAIT), as stored
  uint16_t size;  // bytes to move on by; 0 where the stream stops
};

// Decodes the event at `at`, inside an image that ends at `end`.
void song_read_event(const uint8_t* at, const uint8_t* end, SongEvent* event);

// True for the kinds that end the stream as EV_END does.
inline bool song_event_ends_stream(uint8_t kind) {
  return kind == SONG_EVENT_END || kind == SONG_EVENT_CUT_SHORT || kind == SONG_EVENT_NO_END;
}

// Ticks between the events before a wait stored as `ticks` and the events
// after it, by the tick rule above.
inline uint16_t song_wait_ticks(uint16_t ticks) {
  return static_cast<int16_t>(ticks) < 0 ? 1 : ticks;
}

// Ticks between the end of the stream and its restart for a loop gap;
// 0 means the stream is never read again.
inline uint16_t song_gap_ticks(int16_t gap) { return gap < 0 ? 1 : static_cast<uint16_t>(gap); }

// A walk over the stream that keeps the tick at which the player reads each
// event: 0 for the stream's first events.
struct SongCursor {
  const uint8_t* at;
  const uint8_t* end;
  uint32_t tick;
};

void song_cursor_start(SongCursor* cursor, const SongHeader* header, const uint8_t* end);
// Decodes the event at the cursor into `event` and moves past it; returns
// false, without moving, when the event ends or stops the stream.
bool song_cursor_next(SongCursor* cursor, SongEvent* event);

#endif
