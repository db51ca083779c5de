// The sequencer: song start, the per-call tick with its note countdown and
// event reading, and song stop.
#include "player/sequencer.h"

#include "fmdriver/fm_driver.h"
#include "platform/platform.h"
#include "songdata/song_reader.h"

const uint8_t* song_ptr;
const uint8_t* event_ptr;
const uint8_t* stream_ptr;
const uint8_t* song_end;
uint16_t instrument_count;
int16_t wait_count;
int16_t tempo_divisor;
int16_t tempo_count;
int16_t loop_gap;
int16_t note_left[SONG_VOICES];
uint16_t playing;
uint16_t tick_unfinished;

namespace {

// What is left of this call's budget (sequencer.h).
uint16_t call_instruments;
uint16_t call_notes;
uint16_t call_events;

// Takes an event of `kind` out of this call's budget; false when the call
// has performed all it may. The end, and whatever stands for it, is never
// held back.
bool within_budget(uint8_t kind) {
  if (song_event_ends_stream(kind) || kind == SONG_EVENT_UNKNOWN) {
    return true;
  }
  if (call_events == 0) {
    return false;
  }
  if (kind == SONG_EVENT_NOTE) {
    if (call_notes == 0) {
      return false;
    }
    --call_notes;
  } else if (kind == SONG_EVENT_INSTRUMENT) {
    if (call_instruments == 0) {
      return false;
    }
    --call_instruments;
  }
  --call_events;
  return true;
}

// EV_END, or what stands for it. Always ends the tick.
bool end_of_stream() {
  if (loop_gap == 0) {
    song_ptr = nullptr;
  } else {
    wait_count = loop_gap;
    event_ptr = stream_ptr;
  }
  return false;
}

// Performs the event at event_ptr; false when the tick ends with it, or
// when the call's budget holds the event back for the next call.
bool perform_event() {
  SongEvent e;
  song_read_event(event_ptr, song_end, &e);
  if (!within_budget(e.kind)) {
    tick_unfinished = 1;
    return false;
  }
  event_ptr += e.size;
  switch (e.kind) {
    case SONG_EVENT_NOTE:
      if (e.voice < SONG_VOICES && e.value < SONG_NOTES) {
        fm_note_on(e.voice, pitch_table[e.value]);
        note_left[e.voice] = static_cast<int16_t>(e.word);
      }
      return true;
    case SONG_EVENT_INSTRUMENT:
      if (e.voice < SONG_VOICES && e.value < instrument_count) {
        fm_set_instrument(e.voice, song_instrument(song_ptr, e.value));
      }
      return true;
    case SONG_EVENT_WAIT: wait_count = static_cast<int16_t>(e.word); return true;
    case SONG_EVENT_UNKNOWN:
      // Its size is unknown: the stream stays on it.
      return false;
    default: return end_of_stream();
  }
}

// Performs the events that are due, up to the next wait or the end, or
// until this call's budget is spent.
void perform_due_events() {
  call_instruments = CALL_INSTRUMENTS;
  call_notes = CALL_NOTES;
  call_events = CALL_EVENTS;
  tick_unfinished = 0;
  while (wait_count == 0 && perform_event()) {
  }
}

}  // namespace

void song_start(const uint8_t* song, uint16_t size, int16_t divisor, int16_t gap) {
  platform_disable_interrupts();
  tempo_divisor = divisor;
  tempo_count = 0;
  song_ptr = song;
  playing = 1;
  wait_count = 0;
  tick_unfinished = 0;
  if (!song) {
    size = 0;
  }
  song_end = song + size;
  SongHeader header;
  song_read_header(song, song_end, &header);
  instrument_count = header.instrument_count;
  stream_ptr = header.stream;
  event_ptr = stream_ptr;
  fm_reset(header.rhythm);
  for (int16_t& left : note_left) {
    left = 0;
  }
  loop_gap = gap;
  platform_enable_interrupts();
}

void song_tick() {
  if (!playing) {
    return;
  }
  if (tick_unfinished) {
    perform_due_events();
    return;
  }
  // Counting down from the reload value; compared before the decrement so
  // that no count wraps from -32768 to 32767.
  if (tempo_count > 1) {
    --tempo_count;
    return;
  }
  tempo_count = tempo_divisor;

  bool idle = true;
  for (int16_t voice = 0; voice < SONG_VOICES; ++voice) {
    if (note_left[voice] > 0) {
      idle = false;
      if (--note_left[voice] == 0) {
        fm_note_off(voice);
      }
    }
  }
  if (!song_ptr) {
    if (idle) {
      playing = 0;
    }
    return;
  }

  // A wait of 32768 or more is negative here and, like 1, lets the next
  // tick read.
  if (wait_count > 1) {
    --wait_count;
    return;
  }
  wait_count = 0;
  perform_due_events();
}

void song_stop() {
  platform_disable_interrupts();
  song_ptr = nullptr;
  tick_unfinished = 0;
  while (playing) {
    song_tick();
  }
  platform_enable_interrupts();
}

uint16_t song_playing() { return playing; }
