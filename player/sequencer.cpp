// The sequencer: song start, the per-call tick with its note countdown and
// event reading, and song stop.
#include "player/sequencer.h"

#include "fmdriver/fm_driver.h"
#include "platform/platform.h"
#include "songdata/song_reader.h"

SongState song_state;

namespace {

// EV_END, or what stands for it. Always ends the tick.
bool end_of_stream() {
  if (song_state.loop_gap == 0) {
    song_state.song_ptr = nullptr;
  } else {
    song_state.wait_count = song_state.loop_gap;
    song_state.event_ptr = song_state.stream_ptr;
  }
  return false;
}

// Performs the event at event_ptr; false when the tick ends with it, or
// when the call's budget holds the event back for the next call.
bool perform_event() {
  SongEvent e;
  song_read_event(song_state.event_ptr, song_state.song_end, &e);
  if (!call_budget_take(&song_state.budget, e.kind)) {
    song_state.tick_unfinished = 1;
    return false;
  }
  song_state.event_ptr += e.size;
  switch (e.kind) {
    case SONG_EVENT_NOTE:
      if (e.voice < SONG_VOICES && e.value < SONG_NOTES) {
        fm_note_on(e.voice, pitch_table[e.value]);
        song_state.note_left[e.voice] = static_cast<int16_t>(e.word);
      }
      return true;
    case SONG_EVENT_INSTRUMENT:
      if (e.voice < SONG_VOICES && e.value < song_state.instrument_count) {
        fm_set_instrument(e.voice, song_instrument(song_state.song_ptr, e.value));
      }
      return true;
    case SONG_EVENT_WAIT: song_state.wait_count = static_cast<int16_t>(e.word); return true;
    case SONG_EVENT_UNKNOWN:
      // Its size is unknown: the stream stays on it.
      return false;
    default: return end_of_stream();
  }
}

// Performs the events that are due, up to the next wait or the end, or
// until this call's budget is spent.
void perform_due_events() {
  call_budget_fill(&song_state.budget);
  song_state.tick_unfinished = 0;
  while (song_state.wait_count == 0 && perform_event()) {
  }
}

}  // namespace

void song_start(const uint8_t* song, uint16_t size, int16_t divisor, int16_t gap) {
  platform_disable_interrupts();
  song_state.tempo_divisor = divisor;
  song_state.tempo_count = 0;
  song_state.song_ptr = song;
  song_state.playing = 1;
  song_state.wait_count = 0;
  song_state.tick_unfinished = 0;
  if (!song) {
    size = 0;
  }
  song_state.song_end = song + size;
  SongHeader header;
  song_read_header(song, song_state.song_end, &header);
  song_state.instrument_count = header.instrument_count;
  song_state.stream_ptr = header.stream;
  song_state.event_ptr = song_state.stream_ptr;
  fm_reset(header.rhythm);
  for (int16_t& left : song_state.note_left) {
    left = 0;
  }
  song_state.loop_gap = gap;
  platform_enable_interrupts();
}

void song_tick() {
  if (!song_state.playing) {
    return;
  }
  if (song_state.tick_unfinished) {
    perform_due_events();
    return;
  }
  // Counting down from the reload value; compared before the decrement so
  // that no count wraps from -32768 to 32767.
  if (song_state.tempo_count > 1) {
    --song_state.tempo_count;
    return;
  }
  song_state.tempo_count = song_state.tempo_divisor;

  bool idle = true;
  for (int16_t voice = 0; voice < SONG_VOICES; ++voice) {
    if (song_state.note_left[voice] > 0) {
      idle = false;
      if (--song_state.note_left[voice] == 0) {
        fm_note_off(voice);
      }
    }
  }
  if (!song_state.song_ptr) {
    if (idle) {
      song_state.playing = 0;
    }
    return;
  }

  // A wait of 32768 or more is negative here and, like 1, lets the next
  // tick read.
  if (song_state.wait_count > 1) {
    --song_state.wait_count;
    return;
  }
  song_state.wait_count = 0;
  perform_due_events();
}

void song_stop() {
  platform_disable_interrupts();
  song_state.song_ptr = nullptr;
  song_state.tick_unfinished = 0;
  while (song_state.playing) {
    song_tick();
  }
  platform_enable_interrupts();
}

uint16_t song_playing() { return song_state.playing; }
