// Writes ROL scores and instrument bank files from readable tables in
// code. Used by the converter's tests and benchmark and by the example
// generator. The bytes come from the score and bank models' writers
// (scoremodel/); this adds the tables' defaults and the counts a test may set
// apart from what the tables hold.
#ifndef TOOLS_ROLWRITER_ROLWRITER_H
#define TOOLS_ROLWRITER_ROLWRITER_H

#include <stdint.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "scoremodel/bank_model.h"
#include "scoremodel/rol_score.h"

namespace rolwriter {

struct Note {
  int16_t note;      // 0 is a rest; otherwise a semitone, 69 = A 440 Hz
  int16_t duration;  // ticks
};

struct InstrumentChange {
  int16_t tick;
  std::string name;  // written into the 9-byte field; 9 bytes leave no zero byte
};

struct Voice {
  std::vector<Note> notes;
  std::optional<int16_t> note_ticks;  // default: the sum of the durations
  std::vector<InstrumentChange> instruments;
  std::optional<int16_t> instrument_count;  // default: instruments.size()
  int16_t volume_events = 0;                // written as that many events
  int16_t pitch_events = 0;
};

struct Score {
  uint8_t mode = 1;             // 0: rhythm mode (voices 6-10 percussion)
  int16_t tempo_events = 0;     // written as that many events
  uint16_t ticks_per_beat = 4;  // header word at byte 2 (byte 0: version 1); rolconv ignores both
  std::array<Voice, 11> voices;
};

// The score as the score model holds it: tempo, volume and pitch events
// at ticks 0, 1, ... with a factor of 1.0 (a negative count gives none).
scoremodel::Score score_model(const Score& score);

// The score file's bytes: the model's, with the counts the table sets.
std::vector<uint8_t> write_score(const Score& score);

// Sum of a voice's durations, as the note-ticks word it gets by default.
int16_t total_ticks(const Voice& voice);

using scoremodel::bank_data;
using scoremodel::BANK_NAME_LIST;
using scoremodel::BankEntry;
using scoremodel::write_bank;
using Bank = scoremodel::BankLayout;

// Writes bytes to a file; false on failure.
bool save_file(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace rolwriter

#endif
