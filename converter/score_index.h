// The index of the ROL score's 11 voice tracks: where each voice's note
// list and instrument events lie in the loaded score buffer.
#ifndef CONVERTER_SCORE_INDEX_H
#define CONVERTER_SCORE_INDEX_H

#include <stdint.h>

#include "songdata/song_format.h"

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

struct VoiceTrack {
  int16_t note_ticks;             // ticks of notes the score gives the voice
  const uint8_t* note_ptr;        // next note record
  int16_t note_count;             // note records the walk counted
  int16_t instrument_count;       // instrument events not yet emitted
  const uint8_t* instrument_ptr;  // next instrument event
};

extern VoiceTrack voice_tracks[SONG_VOICES];

// Little-endian signed word at p.
inline int16_t score_word(const uint8_t* p) {
  return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}

// Walks the score once and fills voice_tracks. The whole layout that the
// later phases read is checked on the way: false when the score ends
// before a field, a count is negative, or a count or duration carries the
// walk past the end of the buffer.
bool build_score_index(const uint8_t* score, uint16_t length);

#endif
