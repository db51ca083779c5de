// The song as the player performs it: every note with the ticks of its
// key-on and its end, every instrument change, and the passes, worked out
// from the image by the song reader and the sequencer's rules, without
// playing it:
//   - the events of a tick are performed in file order, after the
//     countdown has released the notes whose duration ran out;
//   - a note of duration d (1-32,767) is keyed off d ticks after its
//     key-on; 0 and 32,768 or more (negative counts) never run out;
//   - a note on a voice that still sounds ends the one before it there
//     (the player just keys the new pitch on);
//   - notes on voices the mode lacks (9 and 10 when melodic), notes of 108
//     or more and instrument indexes beyond the table are not played;
//   - the stream restarts the gap's ticks after its end is read, with the
//     sounding notes carried over; a stream that stalls on an unknown code
//     never restarts, and its notes ring out.
// Ticks count sequencer ticks from the first (0), which reads the stream's
// first events.
#ifndef TOOLS_SONGTIMELINE_SONG_TIMELINE_H
#define TOOLS_SONGTIMELINE_SONG_TIMELINE_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace songtimeline {

struct Note {
  uint64_t on = 0;       // tick of the key-on
  uint64_t off = 0;      // tick where it ends (off > on, or == on when replaced at once)
  uint32_t on_seq = 0;   // order of the key-on among everything the player does
  uint32_t off_seq = 0;  // order of the end
  uint8_t voice = 0;
  uint8_t note = 0;       // pitch_table index, 0-107
  bool released = false;  // keyed off by the countdown (else replaced, or still sounding)
  bool open = false;      // still sounding where the timeline ends
};

struct InstrumentChange {
  uint64_t tick = 0;
  uint32_t seq = 0;
  uint8_t voice = 0;
  uint8_t index = 0;
};

struct Timeline {
  bool rhythm = false;  // voices 6-10 are the percussion voices
  uint8_t instrument_count = 0;
  bool loops = true;        // false: the stream stalls on an unknown code (or plays once)
  uint64_t end_read = 0;    // tick within a pass at which the end is read or the stream stalls
  uint64_t pass_ticks = 0;  // first tick of one pass to the first of the next
  uint32_t passes = 1;
  uint64_t end = 0;         // ticks covered: [0, end)
  std::vector<Note> notes;  // in key-on order
  std::vector<InstrumentChange> instruments;
};

// The voices the mode has: 9 melodic, or 6 melodic and 5 percussion.
int voices_of(const Timeline& t);
// True for a percussion voice of a rhythm-mode song.
bool is_percussion(const Timeline& t, int voice);
// The name of a percussion voice ("bass drum", "snare", "tom-tom",
// "cymbal", "hi-hat"); null for any other voice.
const char* percussion_name(const Timeline& t, int voice);
// The first tick of pass `k` (from 0).
inline uint64_t pass_start(const Timeline& t, uint32_t k) { return k * t.pass_ticks; }

// The timeline of `passes` passes (1 or more) of the image with the loop
// gap `gap`. A looping song ends at the first tick of the next pass; one
// that never restarts ends when its last note that can run out has, and
// at least `gap` ticks after the stall. Notes sounding at the end are cut
// there, marked open.
Timeline build(const uint8_t* song, size_t size, int16_t gap, uint32_t passes);

// The time of one tick as scrplay plays a song, in seconds.
double tick_seconds();

}  // namespace songtimeline

#endif
