// A whole ROL score held in memory: every section and every byte, the
// parts the converter steps over included, so that a score read and
// written again unchanged gives the same bytes.
//
// Header, bytes 0-200 (kept as they are):
//   0   word   major version        44  word  ticks per beat
//   2   word   minor version        46  word  beats per measure
//   4   40     text field           48  word  editing scale Y
//   52  byte   unused               50  word  editing scale X
//   53  byte   mode: 0 rhythm mode, else melodic
//   54  90     unused (zeros)       144 38    filler
//   182 15     track name           197 float basic tempo, beats a minute
// then the tempo event count (word at 201), the tempo events and 11 voice
// sections; whatever follows the last section is kept as the trailer.
#ifndef SCOREMODEL_ROL_SCORE_H
#define SCOREMODEL_ROL_SCORE_H

#include <stdint.h>

#include <array>
#include <string>
#include <vector>

#include "converter/name_table.h"
#include "converter/score_index.h"
#include "songdata/song_format.h"

namespace scoremodel {

enum : uint16_t {
  ROL_TICKS_PER_BEAT = 44,
  ROL_BEATS_PER_MEASURE = 46,
  ROL_BASIC_TEMPO = 197,
  ROL_HEADER_SIZE = ROL_TEMPO_COUNT,  // bytes before the tempo event count
  ROL_FIRST_NOTE = 12,                // note numbers: 0 a rest, else 12-107
  ROL_LAST_NOTE = SONG_NOTES - 1,
  ROL_LONGEST_VOICE = INT16_MAX,  // ticks are signed words
};

using TextField = std::array<uint8_t, ROL_GAP>;

// A tempo, volume or pitch event: a tick and a float factor, kept as its
// four bytes so that every bit pattern survives.
struct LevelEvent {
  int16_t tick = 0;
  std::array<uint8_t, 4> value{};
  float factor() const;
  static LevelEvent at(int16_t tick, float factor);
};

struct Note {
  int16_t note = 0;  // 0 a rest
  int16_t duration = 0;
};

struct InstrumentEvent {
  int16_t tick = 0;
  std::array<uint8_t, NAME_FIELD_SIZE> name{};
  std::array<uint8_t, ROL_INSTRUMENT_EVENT_SIZE - ROL_INSTRUMENT_NAME - NAME_FIELD_SIZE> tail{};
  std::string name_text() const;  // up to the zero byte, at most 8 bytes
};

struct Voice {
  TextField note_title{}, instrument_title{}, volume_title{}, pitch_title{};
  int16_t note_ticks = 0;  // the voice's tick total as stored
  std::vector<Note> notes;
  std::vector<InstrumentEvent> instruments;
  std::vector<LevelEvent> volumes, pitches;
};

struct Score {
  std::array<uint8_t, ROL_HEADER_SIZE> header{};
  std::vector<LevelEvent> tempos;
  std::array<Voice, SONG_VOICES> voices;
  std::vector<uint8_t> trailer;

  bool rhythm_mode() const { return header[ROL_MODE_BYTE] == 0; }
  int16_t header_word(uint16_t at) const;
  void set_header_word(uint16_t at, int16_t value);
  float basic_tempo() const;
};

// Whether rolconv loads a score of this many bytes (at most 65,535).
bool rolconv_loads(size_t size);

// Reads a score as rolconv would index it; false (and `why` says what)
// when its layout is one rolconv rejects.
bool read_score(const uint8_t* bytes, size_t size, Score* out, std::string* why);

// The score file's bytes.
std::vector<uint8_t> write_score(const Score& score);

// Where the written file holds each count word: the tempo event count and,
// per voice, the tick total and the instrument, volume and pitch counts.
struct CountOffsets {
  size_t tempo_count;
  struct VoiceCounts {
    size_t note_ticks, instrument_count, volume_count, pitch_count;
  };
  std::array<VoiceCounts, SONG_VOICES> voices;
  size_t size;  // the file's length
};
CountOffsets count_offsets(const Score& score);

// A voice's notes as they sound: start tick, note and length, rests left
// out; false when the voice holds a record of zero or negative length,
// whose timing the tick loop does not give by its duration.
struct PlacedNote {
  int32_t start = 0;
  int16_t note = 0;
  int32_t length = 0;
};
bool placed_notes(const Voice& voice, std::vector<PlacedNote>* out);

// Gives the voice these notes (in start order, none over another), rests
// between them, and a tick total of at least `length`: a rest fills the
// voice up to it.
void set_notes(Voice* voice, const std::vector<PlacedNote>& sorted, int32_t length);

// An empty score: no notes, no events, the mode given; 4 ticks a beat and
// the basic tempo at which a tick lasts as long as the player's.
Score new_score(bool rhythm, double tick_seconds);

// The distinct instrument names of all 11 voices, each spelled as first
// met, in the order of rolconv's instrument table (at most 255 entries).
std::vector<std::string> named_instruments(const Score& score);

// The sum of a voice's durations.
int32_t total_duration(const Voice& voice);

}  // namespace scoremodel

#endif
