// The index of the ROL score's 11 voice tracks: where each voice's note
// list and instrument events lie in the loaded score.
#ifndef CONVERTER_SCORE_INDEX_H
#define CONVERTER_SCORE_INDEX_H

#include <stdint.h>

struct ConversionState;

enum : uint16_t {
  ROL_MODE_BYTE = 53,     // 0 selects rhythm mode
  ROL_TEMPO_COUNT = 201,  // word: tempo events to step over
  ROL_TEMPO_EVENTS = 203,
  ROL_TEMPO_EVENT_SIZE = 6,
  ROL_GAP = 15,                    // unread bytes before each count word
  ROL_NOTE_SIZE = 4,               // note number, duration
  ROL_INSTRUMENT_EVENT_SIZE = 14,  // tick, 9-byte name, 3 unread bytes
  ROL_INSTRUMENT_NAME = 2,         // offset of the name in an event
  ROL_VOLUME_EVENT_SIZE = 6,
  ROL_PITCH_EVENT_SIZE = 6,
};

// Positions are offsets into the score.
struct VoiceTrack {
  int16_t note_ticks;        // ticks of notes the score gives the voice
  uint16_t note_at;          // next note record
  int16_t note_count;        // note records the walk counted
  int16_t instrument_count;  // instrument events not yet emitted
  uint16_t instrument_at;    // next instrument event
};

// Walks the state's score once and fills its voice tracks. The whole
// layout that the later phases read is checked on the way: false when the
// score ends before a field, a count is negative, or a count or duration
// carries the walk past the end of the score.
bool build_score_index(ConversionState* state);

#endif
