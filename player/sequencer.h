// The sequencer: plays one song file image held in memory through the FM
// driver. The timer hook calls song_tick once per timer interrupt; every
// tempo_divisor-th call is a sequencer tick, the time unit of the song's
// events. At each tick the notes that have run their length are released
// first, then, once the pending wait is over, the events due are read up
// to the next wait or the end of the stream. At the end the song either
// drains (loop gap 0) or starts over after the loop gap, for ever.
//
// The sequencer keeps within the image whatever it holds: an event whose
// operands would lie past the end of the image, or the end of the image
// reached without EV_END, counts as EV_END; an unknown event code ends the
// tick and the stream stops there (the countdown goes on); notes and
// instrument changes with a voice of 11 or more, a note of 108 or more or
// an instrument index beyond the table are skipped; an image too short for
// its own header and instrument table plays as an empty song.
//
// One timer call performs at most 11 instrument changes, 11 notes and 23
// events in all, plus the end: as much as one tick of a converted song
// holds, so such songs play each tick in one call. A tick that holds more (only a
// damaged song does) goes on at the following calls, where nothing else
// happens: the note countdown, the pending wait and the tempo count stand
// still until its last event is performed.
//
// song_start and song_stop run with interrupts disabled and enable them on
// return; song_tick never enables them.
#ifndef PLAYER_SEQUENCER_H
#define PLAYER_SEQUENCER_H

#include <stdint.h>

#include "songdata/call_budget.h"
#include "songdata/song_format.h"

// Starts `song`, an image of `size` bytes (song, size, divisor, gap, in this
// order), from the beginning: resets the chip with the song's rhythm flag.
// Every `divisor`-th song_tick is a sequencer tick (every call for 0 or
// less); `gap` ticks of pause come between the end and the restart, 0 plays
// once. A song in progress is abandoned.
void song_start(const uint8_t* song, uint16_t size, int16_t divisor, int16_t gap);
// One timer call. Harmless while nothing plays.
void song_tick();
// Stops reading events and returns once every sounding note is released.
void song_stop();
// 1 while the sequencer is busy, else 0.
uint16_t song_playing();

// Note number -> pitch word: F-number in bits 0-9, block in bits 10-12.
extern const uint16_t pitch_table[SONG_NOTES];

// The sequencer's state: one instance, song_state, zero at program load,
// written only here (others only read it).
struct SongState {
  const uint8_t* song_ptr;         // the image, or null when not sequencing
  const uint8_t* event_ptr;        // the next event to read
  const uint8_t* stream_ptr;       // first event of the stream
  const uint8_t* song_end;         // one past the image's last byte
  uint16_t instrument_count;       // records the image really holds
  int16_t wait_count;              // ticks until the next events are read
  int16_t tempo_divisor;           // timer calls per sequencer tick
  int16_t tempo_count;             // timer calls until the next tick
  int16_t loop_gap;                // ticks between end and restart; 0 = once
  int16_t note_left[SONG_VOICES];  // ticks until the voice is released
  uint16_t playing;                // 1 from song_start until idle
  uint16_t tick_unfinished;        // 1 while a tick's events go on at the next call
  // What is left of the current call's budget (call_budget.h), filled at
  // the start of each call that reads events.
  CallBudget budget;

  bool operator==(const SongState&) const = default;
};

extern SongState song_state;

#endif
