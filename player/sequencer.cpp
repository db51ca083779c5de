// The sequencer: song start, the per-call tick with its note countdown and
// event reading, and song stop.
#include "sequencer.h"

#include "fm_driver.h"
#include "platform.h"
#include "song_format.h"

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

namespace {

int16_t read_word(const uint8_t* p) {
  return static_cast<int16_t>(p[0] | (p[1] << 8));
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

// Performs the event at event_ptr; false when the tick ends with it.
bool perform_event() {
  const uint16_t left = static_cast<uint16_t>(song_end - event_ptr);
  if (left == 0) {
    return end_of_stream();
  }
  const uint8_t* e = event_ptr;
  switch (e[0]) {
    case EV_NOTE: {
      if (left < EV_NOTE_SIZE) {
        return end_of_stream();
      }
      event_ptr += EV_NOTE_SIZE;
      const uint8_t voice = e[1];
      const uint8_t note = e[2];
      if (voice < SONG_VOICES && note < PITCH_NOTES) {
        fm_note_on(voice, pitch_table[note]);
        note_left[voice] = read_word(e + 3);
      }
      return true;
    }
    case EV_INSTRUMENT: {
      if (left < EV_INSTRUMENT_SIZE) {
        return end_of_stream();
      }
      event_ptr += EV_INSTRUMENT_SIZE;
      const uint8_t voice = e[1];
      const uint8_t index = e[2];
      if (voice < SONG_VOICES && index < instrument_count) {
        fm_set_instrument(voice, reinterpret_cast<const InstrumentRecord*>(
                                     song_ptr + SONG_INSTRUMENTS + INSTRUMENT_RECORD_SIZE * index));
      }
      return true;
    }
    case EV_WAIT:
      if (left < EV_WAIT_SIZE) {
        return end_of_stream();
      }
      event_ptr += EV_WAIT_SIZE;
      wait_count = read_word(e + 1);
      return true;
    case EV_END:
      return end_of_stream();
    default:
      // Its size is unknown: the stream stays on it.
      return false;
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
  if (!song) {
    size = 0;
  }
  song_end = song + size;
  const uint8_t rhythm = size > SONG_RHYTHM_FLAG ? song[SONG_RHYTHM_FLAG] : 0;
  const uint8_t count = size > SONG_INSTRUMENT_COUNT ? song[SONG_INSTRUMENT_COUNT] : 0;
  const uint16_t table_end = SONG_INSTRUMENTS + INSTRUMENT_RECORD_SIZE * count;
  if (size >= table_end) {
    instrument_count = count;
    stream_ptr = song + table_end;
  } else {
    instrument_count = 0;
    stream_ptr = song_end;
  }
  event_ptr = stream_ptr;
  fm_reset(rhythm);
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
  while (wait_count == 0 && perform_event()) {
  }
}

void song_stop() {
  platform_disable_interrupts();
  song_ptr = nullptr;
  while (playing) {
    song_tick();
  }
  platform_enable_interrupts();
}

uint16_t song_playing() { return playing; }
